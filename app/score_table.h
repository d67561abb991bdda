#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/save_store.h"
#include "engine/services.h"

struct sqlite3;

namespace game {

// The local leaderboards, kept in their own table `localboards` of the save
// file beside `savedata`. One row per won round: the board, the round's time
// in whole seconds, the wall-clock second it was won and the player's alias.
//
// Rows that do not read as such a row (a wrong type, a negative or absurd
// time, a date outside the years 2000 to 9999, an alias that is not short
// text) are left out, and a table of that name laid out otherwise reads as
// empty; nothing here rewrites or drops what it cannot read. The table is
// made by the first score, not at start.
//
// It writes through the save store, so the boards are kept where the save
// row is: in the file, or in memory once the store has moved there. A score
// the table cannot take (a table of that name laid out otherwise) is said in
// one line and kept for the run.
class ScoreTable final : public eng::ScoreStore {
public:
  static constexpr const char* kCreate =
      "CREATE TABLE IF NOT EXISTS localboards (id INTEGER PRIMARY KEY, board TEXT NOT NULL, "
      "seconds INTEGER NOT NULL, played INTEGER NOT NULL, alias TEXT NOT NULL);";
  static constexpr long long kLongestRound = 24 * 60 * 60;
  static constexpr int kLongestAlias = 32;
  // The dates a round can have been won on: 1 Jan 2000 to the last second of 9999.
  static constexpr long long kEarliestPlayed = 946684800;
  static constexpr long long kLatestPlayed = 253402300799;

  explicit ScoreTable(std::shared_ptr<SaveStore> store);
  ~ScoreTable() override;
  ScoreTable(const ScoreTable&) = delete;
  ScoreTable& operator=(const ScoreTable&) = delete;

  // Goes with the save store's next statement: with a win's row, in its transaction.
  void add(const std::string& board, long long value, long long when, const std::string& alias) override;
  std::vector<eng::BoardEntry> best(const std::string& board, int count) override;
  long long latest(const std::string& board) override;
  // The id of the entry the last score on `board` made in this run; 0 for none.
  long long lastAdded(const std::string& board);

private:
  // Inserts a staged score; false when the file failed it.
  bool insert(sqlite3* db, std::uint64_t number, const std::string& board, const eng::BoardEntry& entry);

  std::shared_ptr<SaveStore> store_;
  std::map<std::string, long long> lastAdded_;
  // Scores the table could not take, by the order they came in.
  std::map<std::uint64_t, std::pair<std::string, eng::BoardEntry>> keptAside_;
  std::uint64_t scoresAdded_ = 0;
};

// Copies what the boards of `from` show (each board's ten best readable rows
// and its latest) into `to`, ids and all, so that boards moved to memory go on
// from where the file left them.
void copyBoards(sqlite3* from, sqlite3* to);

}  // namespace game
