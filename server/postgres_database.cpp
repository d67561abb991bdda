/*
 * Runs SQL on PostgreSQL through libpqxx behind the Connection interface, with parameters sent as
 * text and result fields handed back as optional text. Control turns on work_: begin() fills it,
 * commit() and rollback() empty it, and run() uses that open transaction when there is one or a
 * one-off execution when there is not. Errors from connecting, running, beginning and committing
 * reach the caller as DatabaseError, while those of a rollback are swallowed.
 */
#include <optional>
#include <pqxx/pqxx>

#include "database.h"

namespace board {

namespace {

class PostgresConnection : public Connection {
public:
  // The connection opens in the initializer list, so only a try around the whole constructor can
  // catch its failure and rethrow it as DatabaseError.
  explicit PostgresConnection(const std::string& url) try : connection_(url) {
  } catch (const std::exception& e) {
    throw DatabaseError(std::string("cannot connect to PostgreSQL: ") + e.what());
  }

  SqlResult run(const std::string& sql, const std::vector<SqlValue>& params) override {
    std::vector<std::string> texts;
    texts.reserve(params.size());
    for (const SqlValue& p : params) {
      // A number travels as its decimal digits, 42 as "42"; the server works out the parameter's
      // type from the statement.
      texts.push_back(std::holds_alternative<long long>(p) ? std::to_string(std::get<long long>(p))
                                                           : std::get<std::string>(p));
    }
    try {
      pqxx::result r;
      if (work_) {
        r = work_->exec_params(sql, pqxx::prepare::make_dynamic_params(texts));
      } else {
        // Outside begin() and commit() the statement takes effect by itself. The object ends with
        // this block, since a connection allows one transaction object at a time.
        pqxx::nontransaction once(connection_);
        r = once.exec_params(sql, pqxx::prepare::make_dynamic_params(texts));
      }
      SqlResult result;
      result.changed = r.affected_rows();
      for (const pqxx::row& row : r) {
        SqlRow out;
        for (const pqxx::field& f : row) {
          // NULL is told apart before the text is read, so that it does not turn into empty text.
          if (f.is_null()) {
            out.emplace_back(std::nullopt);
          } else {
            out.emplace_back(f.c_str());
          }
        }
        result.rows.push_back(std::move(out));
      }
      return result;
    } catch (const std::exception& e) {
      throw DatabaseError(e.what());
    }
  }
  void begin() override {
    try {
      work_.emplace(connection_);
    } catch (const std::exception& e) {
      throw DatabaseError(e.what());
    }
  }
  void commit() override {
    try {
      work_->commit();
      work_.reset();
    } catch (const std::exception& e) {
      // A failed commit drops the transaction too: otherwise run() would go on using it and the
      // next begin() would meet it still open.
      work_.reset();
      throw DatabaseError(e.what());
    }
  }
  void rollback() override {
    try {
      if (work_) work_->abort();
    } catch (const std::exception&) {
      // Aborting a transaction on a lost connection has nothing left to undo.
    }
    work_.reset();
  }
  Dialect dialect() const override { return Dialect::PostgreSQL; }

private:
  pqxx::connection connection_;
  // Declared after connection_ so that it is destroyed first: an unfinished transaction still
  // needs its connection to abort.
  std::optional<pqxx::work> work_;
};

}  // namespace

std::unique_ptr<Connection> connectPostgres(const std::string& url) {
  return std::make_unique<PostgresConnection>(url);
}

}  // namespace board
