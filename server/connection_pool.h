// Connections to the board's database, one lent to each request at a time.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "database.h"

namespace board {

class ConnectionPool {
public:
  explicit ConnectionPool(std::string database) : database_(std::move(database)) {}

  // Runs `work` on a connection of its own. A connection that failed is not
  // lent again (a PostgreSQL server restarted, a file gone): the next
  // request opens a new one.
  template <class Work>
  auto with(Work&& work) {
    std::unique_ptr<Connection> connection = take();
    if constexpr (std::is_void_v<decltype(work(*connection))>) {
      work(*connection);
      give(std::move(connection));
    } else {
      auto result = work(*connection);
      give(std::move(connection));
      return result;
    }
  }

private:
  std::unique_ptr<Connection> take() {
    {
      const std::lock_guard lock(mutex_);
      if (!idle_.empty()) {
        std::unique_ptr<Connection> c = std::move(idle_.back());
        idle_.pop_back();
        return c;
      }
    }
    return connect(database_);
  }
  void give(std::unique_ptr<Connection> connection) {
    const std::lock_guard lock(mutex_);
    idle_.push_back(std::move(connection));
  }

  std::string database_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace board
