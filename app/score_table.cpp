/*
 * Keeps leaderboard scores in the save store's database. A score is range-checked and staged as a
 * write, which the store runs later, alone or inside a win's transaction; the reading methods
 * flush first, so they see scores still waiting. A score its table refuses for a reason other than
 * a file fault is held in this object and merged into reads for the rest of the run. When the
 * store moves to memory, copyBoards carries rows over with their ids.
 */
#include "app/score_table.h"

#include <sqlite3.h>

#include <algorithm>

#include "engine/log.h"

namespace game {

namespace {

// Only rows that read as a won round count.
constexpr const char* kReadable =
    " typeof(id) = 'integer' AND typeof(seconds) = 'integer' AND typeof(played) = 'integer'"
    " AND typeof(alias) = 'text' AND seconds >= 0 AND seconds <= ?2 AND played >= ?4 AND played <= ?5"
    " AND length(alias) <= ?3 ";

// How many rows a move to memory takes along, whatever the file holds.
constexpr int kMostRowsCopied = 10000;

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
  sqlite3_bind_int64(s, 4, ScoreTable::kEarliestPlayed);
  sqlite3_bind_int64(s, 5, ScoreTable::kLatestPlayed);
}

std::string columnText(sqlite3_stmt* s, int column) {
  const unsigned char* text = sqlite3_column_text(s, column);
  return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// Faults of the file itself, as opposed to a table the game cannot use.
bool fileFault(int code) {
  // Extended result codes keep the primary code in their low byte: SQLITE_IOERR_WRITE, 778, masks
  // to 10, SQLITE_IOERR.
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_PERM:
    case SQLITE_PROTOCOL:
      return true;
    default:
      return false;
  }
}

long long latestIn(sqlite3* db, const std::string& board) {
  Statement s = prepare(db, std::string("SELECT max(id) FROM localboards WHERE board = ?1 AND") + kReadable + ";");
  if (!s) return 0;
  bindReadable(s.get(), board);
  // max() over no rows still yields one row holding NULL, which reads as 0, so an empty board
  // gives 0.
  return sqlite3_step(s.get()) == SQLITE_ROW ? sqlite3_column_int64(s.get(), 0) : 0;
}

}  // namespace

ScoreTable::ScoreTable(std::shared_ptr<SaveStore> store) : store_(std::move(store)) {}

// Staged writes capture this object and the store may outlive it, so they must run before its
// members go.
ScoreTable::~ScoreTable() { store_->flush(); }

void ScoreTable::add(const std::string& board, long long value, long long when, const std::string& alias) {
  // The same bounds as kReadable, so that a stored row can be read back; a score outside them is
  // dropped silently.
  if (board.empty() || value < 0 || value > kLongestRound || when < kEarliestPlayed || when > kLatestPlayed) return;
  const eng::BoardEntry entry{0, value, when, alias.substr(0, kLongestAlias)};
  // The number stays with the write when it is run again, so a second insert finds what the first
  // left in keptAside_.
  const std::uint64_t number = ++scoresAdded_;
  store_->stage([this, number, board, entry](sqlite3* db) { return insert(db, number, board, entry); });
}

bool ScoreTable::insert(sqlite3* db, std::uint64_t number, const std::string& board, const eng::BoardEntry& entry) {
  Statement s;
  if (sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr) == SQLITE_OK) {
    s = prepare(db, "INSERT INTO localboards (board, seconds, played, alias) VALUES (?1, ?2, ?3, ?4);");
  }
  if (s) {
    sqlite3_bind_text(s.get(), 1, board.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(s.get(), 2, entry.value);
    sqlite3_bind_int64(s.get(), 3, entry.when);
    sqlite3_bind_text(s.get(), 4, entry.alias.c_str(), -1, SQLITE_TRANSIENT);
  }
  if (s && sqlite3_step(s.get()) == SQLITE_DONE) {
    lastAdded_[board] = sqlite3_last_insert_rowid(db);
    keptAside_.erase(number);  // taken after all, on a second try
    return true;
  }
  // False makes the store move to memory and run this write again. Once in memory there is no such
  // retry, so the score is kept aside; the true returned then also lets a win's transaction commit
  // its times.
  if (store_->persistent() && fileFault(sqlite3_errcode(db))) return false;
  eng::log("leaderboard: cannot keep the score of " + board + " in its table (" + sqlite3_errmsg(db) +
           "); it stays on the board for this run");
  long long id = latestIn(db, board);
  // The id goes one above the board's highest in the table and all those kept aside, so the entry
  // counts as newest: with 7 and 9 it gets 10.
  for (const auto& [n, kept] : keptAside_) id = std::max(id, kept.second.id);
  eng::BoardEntry kept = entry;
  kept.id = id + 1;
  keptAside_[number] = {board, kept};
  lastAdded_[board] = kept.id;
  return true;
}

std::vector<eng::BoardEntry> ScoreTable::best(const std::string& board, int count) {
  store_->flush();
  std::vector<eng::BoardEntry> out;
  Statement s =
      prepare(store_->db, std::string("SELECT id, seconds, played, alias FROM localboards WHERE board = ?1 AND") +
                              kReadable + "ORDER BY seconds, id LIMIT ?6;");
  if (s) {
    bindReadable(s.get(), board);
    sqlite3_bind_int(s.get(), 6, count);
    while (sqlite3_step(s.get()) == SQLITE_ROW) {
      out.push_back({sqlite3_column_int64(s.get(), 0), sqlite3_column_int64(s.get(), 1),
                     sqlite3_column_int64(s.get(), 2), columnText(s.get(), 3)});
    }
  }
  for (const auto& [n, kept] : keptAside_) {
    if (kept.first == board) out.push_back(kept.second);
  }
  std::sort(out.begin(), out.end(), [](const eng::BoardEntry& a, const eng::BoardEntry& b) {
    return a.value != b.value ? a.value < b.value : a.id < b.id;
  });
  // Kept entries can only push table rows down, so reading `count` rows was enough. A count of
  // zero or less gives an empty list.
  if (static_cast<int>(out.size()) > count) out.resize(std::size_t(std::max(count, 0)));
  return out;
}

long long ScoreTable::latest(const std::string& board) {
  store_->flush();
  long long id = latestIn(store_->db, board);
  for (const auto& [n, kept] : keptAside_) {
    if (kept.first == board) id = std::max(id, kept.second.id);
  }
  return id;
}

long long ScoreTable::lastAdded(const std::string& board) {
  // The id is recorded only when the insert runs, so a score still staged would be missed without
  // this.
  store_->flush();
  const auto it = lastAdded_.find(board);
  return it == lastAdded_.end() ? 0 : it->second;
}

// Takes each board's ten best rows and its newest, which `latest` needs: of 12 rows with the
// newest ranked twelfth, 11 are copied. Ranks are counted after the kReadable filter, so
// unreadable rows take no place.
void copyBoards(sqlite3* from, sqlite3* to) {
  Statement read = prepare(
      from, std::string("SELECT id, board, seconds, played, alias FROM (SELECT *, row_number() OVER ("
                        "PARTITION BY board ORDER BY seconds, id) AS rank, max(id) OVER (PARTITION BY board) AS newest "
                        "FROM localboards WHERE") +
                kReadable + ") WHERE rank <= 10 OR id = newest LIMIT ?6;");
  if (!read) return;
  // This query has no ?1, so the board bound here has no effect.
  bindReadable(read.get(), "");
  sqlite3_bind_int(read.get(), 6, kMostRowsCopied);
  if (sqlite3_exec(to, ScoreTable::kCreate, nullptr, nullptr, nullptr) != SQLITE_OK) return;
  Statement write =
      prepare(to, "INSERT INTO localboards (id, board, seconds, played, alias) VALUES (?1, ?2, ?3, ?4, ?5);");
  if (!write) return;
  while (sqlite3_step(read.get()) == SQLITE_ROW) {
    for (int i = 0; i < 5; ++i) sqlite3_bind_value(write.get(), i + 1, sqlite3_column_value(read.get(), i));
    sqlite3_step(write.get());
    sqlite3_reset(write.get());
  }
}

}  // namespace game
