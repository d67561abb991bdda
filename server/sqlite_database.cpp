#include <sqlite3.h>

#include <unordered_map>

#include "database.h"

namespace board {

namespace {

// A writer waits this long for another process's or thread's lock.
constexpr int kBusyTimeoutMs = 5000;

class SqliteConnection : public Connection {
public:
  explicit SqliteConnection(const std::string& path) {
    // NOMUTEX leaves out SQLite's own locking of the connection, so two threads must not use one
    // object at the same time.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      // The message belongs to the handle, so it is copied before the close. The destructor does
      // not run for a constructor that throws, hence the close here.
      const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw DatabaseError("cannot open " + path + ": " + why);
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    run("PRAGMA journal_mode=WAL", {});
    // WAL with NORMAL syncs keeps every committed transaction whole after a
    // crash of the process; only a power cut can lose the last ones.
    run("PRAGMA synchronous=NORMAL", {});
    // SQLite keeps this setting per connection, not in the file, so each opening has to ask for
    // it.
    run("PRAGMA foreign_keys=ON", {});
  }
  ~SqliteConnection() override {
    // sqlite3_close refuses to close a connection that still has unfinalized statements.
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
  }
  // A copy would finalize the same statements and close the same handle a second time.
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  SqlResult run(const std::string& sql, const std::vector<SqlValue>& params) override {
    sqlite3_stmt* stmt = prepared(sql);
    // Made before binding, so a throw from a bind or a step still resets the kept statement.
    Statement guard{stmt};
    for (std::size_t i = 0; i < params.size(); ++i) {
      // SQLite takes $1 as a name, not a position, so the index is looked up: params[0] goes to
      // "$1" wherever it stands. A parameter the statement does not mention has index 0 and is
      // skipped.
      const std::string name = "$" + std::to_string(i + 1);
      const int index = sqlite3_bind_parameter_index(stmt, name.c_str());
      if (index == 0) continue;
      const int rc =
          std::holds_alternative<long long>(params[i])
              ? sqlite3_bind_int64(stmt, index, std::get<long long>(params[i]))
              : sqlite3_bind_text(stmt, index, std::get<std::string>(params[i]).data(),
                                  static_cast<int>(std::get<std::string>(params[i]).size()), SQLITE_TRANSIENT);
      if (rc != SQLITE_OK) fail(sql);
    }
    SqlResult result;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      SqlRow row;
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        // Asking for text converts the value, an integer 42 to "42", and must come before the byte
        // count, which then measures the converted text. A null pointer stands for NULL.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        if (text) {
          row.emplace_back(std::string(text, sqlite3_column_bytes(stmt, c)));
        } else {
          row.emplace_back(std::nullopt);
        }
      }
      result.rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) fail(sql);
    result.changed = sqlite3_changes(db_);
    return result;
  }
  // IMMEDIATE takes the write lock at the start, so waiting for another writer happens here and
  // not at a write halfway through the transaction.
  void begin() override { run("BEGIN IMMEDIATE", {}); }
  void commit() override { run("COMMIT", {}); }
  void rollback() override {
    // Autocommit is on when no transaction is open, which is also the case after an error that
    // made SQLite roll back by itself; a ROLLBACK would then fail.
    if (!sqlite3_get_autocommit(db_)) run("ROLLBACK", {});
  }
  Dialect dialect() const override { return Dialect::SQLite; }

private:
  // A statement is prepared once per connection and kept: the board's
  // reads are the same few statements over and over.
  sqlite3_stmt* prepared(const std::string& sql) {
    // The key is the exact SQL text. A statement that fails to prepare throws before it is stored.
    if (const auto it = statements_.find(sql); it != statements_.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) fail(sql);
    statements_.emplace(sql, stmt);
    return stmt;
  }
  // Leaves a kept statement ready for its next use, whatever happened.
  struct Statement {
    sqlite3_stmt* stmt;
    ~Statement() {
      sqlite3_reset(stmt);
      // A reset alone keeps the bound values, and they would carry over into the next run.
      sqlite3_clear_bindings(stmt);
    }
  };
  // The message is that of the latest failed call on the connection, so call this before making
  // another one.
  [[noreturn]] void fail(const std::string& sql) {
    throw DatabaseError(std::string(sqlite3_errmsg(db_)) + " in: " + sql.substr(0, 80));
  }

  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace

std::unique_ptr<Connection> connectSqlite(const std::string& path) { return std::make_unique<SqliteConnection>(path); }

bool isPostgresUrl(const std::string& database) {
  return database.starts_with("postgresql://") || database.starts_with("postgres://");
}

std::unique_ptr<Connection> connect(const std::string& database) {
  return isPostgresUrl(database) ? connectPostgres(database) : connectSqlite(database);
}

}  // namespace board
