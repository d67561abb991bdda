#pragma once
#include <string>
#include <vector>

#include "engine/services.h"

struct sqlite3;

namespace game {

// The local leaderboards, kept in their own table `localboards` of the save
// file beside `savedata`. One row per won round: the board, the round's time
// in whole seconds, the wall-clock second it was won and the player's alias.
//
// Rows that do not read as such a row (a wrong type, a negative or absurd
// time, an alias that is not short text) are left out, and a table of that
// name laid out otherwise reads as empty; nothing here rewrites or drops what
// it cannot read. The table is made by the first score, not at start.
//
// It keeps a connection of its own to the save file, so it lives as long as
// whoever holds it; a file that is missing or is no database gives empty
// boards and takes no score.
class ScoreTable final : public eng::ScoreStore {
public:
  static constexpr const char* kCreate =
      "CREATE TABLE IF NOT EXISTS localboards (id INTEGER PRIMARY KEY, board TEXT NOT NULL, "
      "seconds INTEGER NOT NULL, played INTEGER NOT NULL, alias TEXT NOT NULL);";
  static constexpr long long kLongestRound = 24 * 60 * 60;
  static constexpr int kLongestAlias = 32;

  explicit ScoreTable(const std::string& file);
  ~ScoreTable() override;
  ScoreTable(const ScoreTable&) = delete;
  ScoreTable& operator=(const ScoreTable&) = delete;

  void add(const std::string& board, long long value, long long when, const std::string& alias) override;
  std::vector<eng::BoardEntry> best(const std::string& board, int count) override;
  long long latest(const std::string& board) override;

private:
  sqlite3* db_ = nullptr;
};

}  // namespace game
