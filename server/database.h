// The SQL the boards need, spoken to SQLite or PostgreSQL through one small
// interface, so that the schema and every statement are written once.
#pragma once
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace board {

// A statement's parameter: $1, $2... in the SQL text, in order.
using SqlValue = std::variant<long long, std::string>;
using SqlRow = std::vector<std::optional<std::string>>;

struct SqlResult {
  std::vector<SqlRow> rows;
  long long changed = 0;  // rows an INSERT, UPDATE or DELETE touched
};

class DatabaseError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The few places where the two dialects differ.
enum class Dialect { SQLite, PostgreSQL };

// One connection. Not shared between threads: the pool hands each request
// one of its own.
class Connection {
public:
  virtual ~Connection() = default;
  virtual SqlResult run(const std::string& sql, const std::vector<SqlValue>& params = {}) = 0;
  // A write transaction: SQLite takes its write lock at once (BEGIN
  // IMMEDIATE), so two writers never deadlock upgrading a read lock.
  virtual void begin() = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
  virtual Dialect dialect() const = 0;
};

// Opens connections to one database, named by `--db`: a file path for
// SQLite or a "postgresql://" URL.
std::unique_ptr<Connection> connectSqlite(const std::string& path);
std::unique_ptr<Connection> connectPostgres(const std::string& url);
std::unique_ptr<Connection> connect(const std::string& database);
bool isPostgresUrl(const std::string& database);

// Runs `work` in a write transaction; a throw rolls it back and goes on.
template <class Work>
auto inTransaction(Connection& db, Work&& work) {
  db.begin();
  try {
    if constexpr (std::is_void_v<decltype(work())>) {
      work();
      db.commit();
    } else {
      auto result = work();
      db.commit();
      return result;
    }
  } catch (...) {
    try {
      db.rollback();
    } catch (const DatabaseError&) {
      // The connection is gone; the error that took it is the one to report.
    }
    throw;
  }
}

}  // namespace board
