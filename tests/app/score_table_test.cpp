#include "app/score_table.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "shell_fixture.h"

namespace {

constexpr const char* kEasy = "tunnelgunner.easy";
constexpr long long kDay = 1798070400;  // 24 Dec 2026, 00:00 UTC

class Scores : public ::testing::Test {
protected:
  void SetUp() override {
    file = std::filesystem::path(::testing::TempDir()) /
           (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(getpid()) + ".db");  // other checkouts may run the same tests at once
    std::filesystem::remove(file);
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sql("CREATE TABLE savedata (id INTEGER PRIMARY KEY, besttime);");  // the save store made the file
  }
  void TearDown() override {
    table.reset();
    sqlite3_close(db);
    std::filesystem::remove(file);
  }
  void open() { table = std::make_unique<game::ScoreTable>(file.string()); }
  void sql(const std::string& s) { ASSERT_EQ(sqlite3_exec(db, s.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << s; }
  int rows(const std::string& table) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, ("SELECT count(*) FROM " + table).c_str(), -1, &st, nullptr);
    const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    return n;
  }
  std::vector<long long> values(const char* board = kEasy) {
    std::vector<long long> out;
    for (const eng::BoardEntry& e : table->best(board, 10)) out.push_back(e.value);
    return out;
  }

  std::filesystem::path file;
  sqlite3* db = nullptr;  // the test's own look at the file
  std::unique_ptr<game::ScoreTable> table;
};

TEST_F(Scores, LowerTimesRankFirstTenToABoardAndTheLatestIsKnown) {
  open();
  EXPECT_TRUE(values().empty()) << "no table yet reads as an empty board";
  EXPECT_EQ(table->latest(kEasy), 0);
  const long long times[] = {150, 90, 200, 90, 120, 300, 45, 610, 95, 99, 101, 500};
  for (int i = 0; i < 12; ++i) table->add(kEasy, times[i], kDay + i, "Ace");
  table->add("tunnelgunner.hard", 10, kDay, "Ace");
  EXPECT_EQ(values(), (std::vector<long long>{45, 90, 90, 95, 99, 101, 120, 150, 200, 300}));
  const std::vector<eng::BoardEntry> best = table->best(kEasy, 10);
  EXPECT_LT(best[1].when, best[2].when) << "a tie keeps the earlier round first";
  EXPECT_EQ(best[0].alias, "Ace");
  EXPECT_EQ(best[0].when, kDay + 6);
  EXPECT_EQ(table->latest(kEasy), 12) << "the 500 s round, off the top ten, is still the latest";
  EXPECT_EQ(values("tunnelgunner.hard"), std::vector<long long>{10});
}

TEST_F(Scores, UnreadableRowsAreLeftOutAndNeverRewritten) {
  open();
  table->add(kEasy, 80, kDay, "Ace");
  sql("INSERT INTO localboards (board, seconds, played, alias) VALUES "
      "('tunnelgunner.easy', 'fast', 1, 'x'), ('tunnelgunner.easy', -5, 1, 'x'),"
      "('tunnelgunner.easy', 9e99, 1, 'x'), ('tunnelgunner.easy', 30, 1, x'00ff'),"
      "('tunnelgunner.easy', 31, 0, 'x'), ('tunnelgunner.easy', 32, 1, '" +
      std::string(200, 'A') + "'), ('tunnelgunner.easy', 33.5, 1, 'x')");
  EXPECT_EQ(values(), std::vector<long long>{80});
  EXPECT_EQ(table->latest(kEasy), 1) << "only readable rows can be the latest";
  EXPECT_EQ(rows("localboards"), 8) << "what cannot be read stays as it was";
}

TEST_F(Scores, AForeignTableOfTheSameNameReadsEmptyAndIsLeftAlone) {
  sql("CREATE TABLE localboards (name TEXT, score REAL); INSERT INTO localboards VALUES ('bob', 12.5);");
  open();
  EXPECT_TRUE(values().empty());
  table->add(kEasy, 80, kDay, "Ace");
  EXPECT_EQ(rows("localboards"), 1);
  EXPECT_TRUE(values().empty());
}

TEST_F(Scores, OnlyARoundThatCouldBeWrittenIsStored) {
  open();
  table->add(kEasy, -1, kDay, "Ace");
  table->add("", 10, kDay, "Ace");
  table->add(kEasy, 10, 0, "Ace");
  EXPECT_EQ(rows("localboards"), -1) << "no valid round yet, so no table either";
  table->add(kEasy, 10, kDay, std::string(100, 'B'));
  ASSERT_EQ(table->best(kEasy, 10).size(), 1u);
  EXPECT_EQ(table->best(kEasy, 10)[0].alias.size(), std::size_t(game::ScoreTable::kLongestAlias));
  game::ScoreTable missing((file.parent_path() / "no-such-save.db").string());
  missing.add(kEasy, 10, kDay, "Ace");
  EXPECT_TRUE(missing.best(kEasy, 10).empty());
  EXPECT_FALSE(std::filesystem::exists(file.parent_path() / "no-such-save.db")) << "no file is made";
}

}  // namespace

namespace shelltest {
namespace {

// A round submitted in one run is on the board at the next start, dated by
// the wall clock, and the save row is as it was.
TEST_F(Shell, SubmittedTimesOutliveTheRunAndLeaveTheSaveRowAlone) {
  start();
  const auto before = readTable(dbFile());
  engine->wallClock.makeVirtual(kDay);
  services->setHighScore(kEasy, 150);
  services->setHighScore(kEasy, 90);
  start();
  const std::vector<eng::BoardEntry> best = services->scores().best(kEasy, 10);
  ASSERT_EQ(best.size(), 2u);
  EXPECT_EQ(best[0].value, 90);
  EXPECT_EQ(best[0].alias, "Ace");
  EXPECT_EQ(best[0].when, kDay);
  EXPECT_EQ(readTable(dbFile()), before);
}

}  // namespace
}  // namespace shelltest
