#include "app/score_table.h"

#include <sqlite3.h>

#include <memory>

namespace game {

namespace {

// Only rows that read as a won round count.
constexpr const char* kReadable =
    " typeof(id) = 'integer' AND typeof(seconds) = 'integer' AND typeof(played) = 'integer'"
    " AND typeof(alias) = 'text' AND seconds >= 0 AND seconds <= ?2 AND played > 0 AND length(alias) <= ?3 ";

struct Finalize {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

Statement prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* s = nullptr;
  if (!db || sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
    sqlite3_finalize(s);
    return nullptr;
  }
  return Statement(s);
}

void bindReadable(sqlite3_stmt* s, const std::string& board) {
  sqlite3_bind_text(s, 1, board.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(s, 2, ScoreTable::kLongestRound);
  sqlite3_bind_int(s, 3, ScoreTable::kLongestAlias);
}

std::string columnText(sqlite3_stmt* s, int column) {
  const unsigned char* text = sqlite3_column_text(s, column);
  return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

}  // namespace

ScoreTable::ScoreTable(const std::string& file) {
  // The save store makes the file; without it there is nowhere to keep scores.
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

ScoreTable::~ScoreTable() { sqlite3_close(db_); }

void ScoreTable::add(const std::string& board, long long value, long long when, const std::string& alias) {
  if (!db_ || board.empty() || value < 0 || value > kLongestRound || when <= 0) return;
  if (sqlite3_exec(db_, kCreate, nullptr, nullptr, nullptr) != SQLITE_OK) return;
  Statement s = prepare(db_, "INSERT INTO localboards (board, seconds, played, alias) VALUES (?1, ?2, ?3, ?4);");
  if (!s) return;
  sqlite3_bind_text(s.get(), 1, board.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(s.get(), 2, value);
  sqlite3_bind_int64(s.get(), 3, when);
  const std::string shortAlias = alias.substr(0, kLongestAlias);
  sqlite3_bind_text(s.get(), 4, shortAlias.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_step(s.get());
}

std::vector<eng::BoardEntry> ScoreTable::best(const std::string& board, int count) {
  std::vector<eng::BoardEntry> out;
  Statement s = prepare(db_, std::string("SELECT id, seconds, played, alias FROM localboards WHERE board = ?1 AND") +
                                 kReadable + "ORDER BY seconds, id LIMIT ?4;");
  if (!s) return out;
  bindReadable(s.get(), board);
  sqlite3_bind_int(s.get(), 4, count);
  while (sqlite3_step(s.get()) == SQLITE_ROW) {
    out.push_back({sqlite3_column_int64(s.get(), 0), sqlite3_column_int64(s.get(), 1), sqlite3_column_int64(s.get(), 2),
                   columnText(s.get(), 3)});
  }
  return out;
}

long long ScoreTable::latest(const std::string& board) {
  Statement s = prepare(db_, std::string("SELECT max(id) FROM localboards WHERE board = ?1 AND") + kReadable + ";");
  if (!s) return 0;
  bindReadable(s.get(), board);
  return sqlite3_step(s.get()) == SQLITE_ROW ? sqlite3_column_int64(s.get(), 0) : 0;
}

}  // namespace game
