// Connections to the board's database, one lent to each request at a time.
#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "database.h"

namespace board {

class ConnectionPool {
public:
  // At most `most` connections at once, so that several servers stay within
  // what one PostgreSQL server takes (100 by default); a request waits for
  // one while they are all lent.
  ConnectionPool(std::string database, int most) : database_(std::move(database)), free_(most) {}

  // Runs `work` on a connection of its own. A connection that failed is not
  // lent again (a PostgreSQL server restarted, a file gone): the next
  // request opens a new one.
  template <class Work>
  auto with(Work&& work) {
    std::unique_ptr<Connection> connection = take();
    struct Lent {
      ConnectionPool& pool;
      std::unique_ptr<Connection>& connection;
      ~Lent() {
        if (connection) pool.giveBack(nullptr);
      }
    } lent{*this, connection};
    if constexpr (std::is_void_v<decltype(work(*connection))>) {
      work(*connection);
      giveBack(std::move(connection));
    } else {
      auto result = work(*connection);
      giveBack(std::move(connection));
      return result;
    }
  }

private:
  std::unique_ptr<Connection> take() {
    {
      std::unique_lock lock(mutex_);
      returned_.wait(lock, [&] { return free_ > 0; });
      --free_;
      if (!idle_.empty()) {
        std::unique_ptr<Connection> c = std::move(idle_.back());
        idle_.pop_back();
        return c;
      }
    }
    try {
      return connect(database_);
    } catch (...) {
      giveBack(nullptr);
      throw;
    }
  }
  // A connection back, or none when it failed: its place is free again.
  void giveBack(std::unique_ptr<Connection> connection) {
    {
      const std::lock_guard lock(mutex_);
      if (connection) idle_.push_back(std::move(connection));
      ++free_;
    }
    returned_.notify_one();
  }

  std::string database_;
  std::mutex mutex_;
  std::condition_variable returned_;
  int free_;
  std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace board
