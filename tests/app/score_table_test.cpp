/*
 * Checks the local score boards kept in the SQLite file beside the save row, at two levels. The
 * first group builds a SaveStore and a ScoreTable by hand on a file in a fresh folder and looks at
 * that file through a second connection. The second group starts the game through the Shell
 * fixture, submits scores as a round end does, and reads the file back afterwards. A forked
 * process that takes and frees the write lock shows when scores are delayed and when they move to
 * memory.
 */
#include "app/score_table.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "shell_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kEasy = "tunnelgunner.easy";
constexpr long long kDay = 1798070400;  // 24 Dec 2026, 00:00 UTC

class Scores : public ::testing::Test {
protected:
  // Opens the test's own connection before the game touches the file, so a test can plant a table
  // first and call open() afterwards.
  void SetUp() override {
    folder = fs::path(::testing::TempDir()) /
             (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
              std::to_string(getpid()));  // other checkouts may run the same tests at once
    fs::remove_all(folder);
    fs::create_directories(folder);
    file = folder / game::SaveStore::kFileName;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  }
  // The table goes before the store it was built on, and both connections are closed before the
  // folder is deleted.
  void TearDown() override {
    table.reset();
    store.reset();
    sqlite3_close(db);
    fs::remove_all(folder);
  }
  // The game's start: the save store and its row, then the boards beside it.
  void open() {
    store = std::make_shared<game::SaveStore>(folder.string());
    store->createTable();
    store->insertFirstRow();
    table = std::make_shared<game::ScoreTable>(store);
  }
  // Returns void because ASSERT_EQ needs that; a failure ends this helper only, and the calling
  // test runs on.
  void sql(const std::string& s) { ASSERT_EQ(sqlite3_exec(db, s.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << s; }
  // Gives -1 when the table does not exist: the prepare fails and leaves st null, and stepping a
  // null statement does not return SQLITE_ROW. A test can so tell a missing table (-1) from an
  // empty one (0).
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

  fs::path folder, file;
  sqlite3* db = nullptr;  // the test's own look at the file
  std::shared_ptr<game::SaveStore> store;
  std::shared_ptr<game::ScoreTable> table;
};

TEST_F(Scores, LowerTimesRankFirstTenToABoardAndTheLatestIsKnown) {
  open();
  EXPECT_TRUE(values().empty()) << "no table yet reads as an empty board";
  EXPECT_EQ(table->latest(kEasy), 0);
  // Twelve rounds for ten places: 500 and 610 drop out. The two 90s are the second and fourth
  // added, dated kDay + 1 and kDay + 3, and the best, 45, is the seventh, dated kDay + 6.
  const long long times[] = {150, 90, 200, 90, 120, 300, 45, 610, 95, 99, 101, 500};
  for (int i = 0; i < 12; ++i) table->add(kEasy, times[i], kDay + i, "Ace");
  // Added after the twelve easy rounds, so it also shows that best() and latest() look at one
  // board: latest(kEasy) stays 12.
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
  EXPECT_EQ(table->latest(kEasy), 1);
  // Ten rows, each with one thing wrong: a time that is text, negative, huge or fractional, an
  // alias that is a blob or too long, or a date out of range. Most times are below 80, so a row
  // let through would rank ahead of the good one. With that one the file holds 11 rows.
  sql("INSERT INTO localboards (board, seconds, played, alias) VALUES "
      "('tunnelgunner.easy', 'fast', 1798070400, 'x'), ('tunnelgunner.easy', -5, 1798070400, 'x'),"
      "('tunnelgunner.easy', 9e99, 1798070400, 'x'), ('tunnelgunner.easy', 30, 1798070400, x'00ff'),"
      "('tunnelgunner.easy', 31, 0, 'x'), ('tunnelgunner.easy', 32, 1798070400, '" +
      std::string(200, 'A') +
      "'), ('tunnelgunner.easy', 33.5, 1798070400, 'x'),"
      // dated before 2000 or after 9999: no calendar the board can show
      "('tunnelgunner.easy', 34, 946684799, 'x'), ('tunnelgunner.easy', 35, 253402300800, 'x'),"
      "('tunnelgunner.easy', 36, 67768036191676799, 'x')");
  EXPECT_EQ(values(), std::vector<long long>{80});
  EXPECT_EQ(table->latest(kEasy), 1) << "only readable rows can be the latest";
  EXPECT_EQ(rows("localboards"), 11) << "what cannot be read stays as it was";
  // The accepted dates are one second inside the two refused above: 946684800 against 946684799,
  // and 253402300799 against 253402300800.
  sql("INSERT INTO localboards (board, seconds, played, alias) VALUES ('tunnelgunner.easy', 37, 946684800, 'x'),"
      "('tunnelgunner.easy', 38, 253402300799, 'x')");
  EXPECT_EQ(values(), (std::vector<long long>{37, 38, 80})) << "the first and the last second of the years kept";
}

TEST_F(Scores, AForeignTableOfTheSameNameIsLeftAloneAndTheScoreKeptForTheRun) {
  // Must run before open(), so that the game finds the name already taken by a table without its
  // columns.
  sql("CREATE TABLE localboards (name TEXT, score REAL); INSERT INTO localboards VALUES ('bob', 12.5);");
  open();
  EXPECT_TRUE(values().empty());
  testing::internal::CaptureStdout();
  table->add(kEasy, 80, kDay, "Ace");
  store->recordWin(80, std::string("200"));
  const std::string out = testing::internal::GetCapturedStdout();
  // The capture spans both the add and the win, so one newline means the failure is reported once
  // and recordWin prints nothing.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  EXPECT_NE(out.find("leaderboard: cannot keep the score"), std::string::npos) << out;
  EXPECT_EQ(rows("localboards"), 1);
  EXPECT_EQ(values(), std::vector<long long>{80});
  // Compared with each other and not with a number, since this entry lives in memory and its id is
  // not the point here.
  EXPECT_EQ(table->latest(kEasy), table->lastAdded(kEasy));
  EXPECT_TRUE(store->persistent()) << "the save row is still kept in the file";
  // Column 3, counted from 0 in the order of SELECT *, holds the time of the last win.
  EXPECT_EQ(shelltest::readTable(file).at(0).at(3), game::finalTime(80));
}

TEST_F(Scores, OnlyARoundThatCouldBeWrittenIsStored) {
  open();
  // Four refusals in turn: a negative time, an empty board name, a date of 0 and a date one past
  // the latest allowed. Each leaves the other arguments valid, so only that one can be the cause.
  table->add(kEasy, -1, kDay, "Ace");
  table->add("", 10, kDay, "Ace");
  table->add(kEasy, 10, 0, "Ace");
  table->add(kEasy, 10, game::ScoreTable::kLatestPlayed + 1, "Ace");
  EXPECT_TRUE(values().empty());
  EXPECT_EQ(rows("localboards"), -1) << "no valid round yet, so no table either";
  // An alias that is too long is cut to kLongestAlias when added, whereas a stored row with such
  // an alias is left out on reading.
  table->add(kEasy, 10, kDay, std::string(100, 'B'));
  ASSERT_EQ(table->best(kEasy, 10).size(), 1u);
  EXPECT_EQ(table->best(kEasy, 10)[0].alias.size(), std::size_t(game::ScoreTable::kLongestAlias));
}

TEST_F(Scores, AWinKnowsTheEntryItsOwnScoreMadeWhateverCameAfter) {
  open();
  table->add(kEasy, 80, kDay, "Ace");
  const long long own = table->lastAdded(kEasy);
  EXPECT_EQ(own, 1);
  // Written through the test's connection, so the table object did not add it: latest() reads it
  // as id 2, while lastAdded() stays at 1.
  sql("INSERT INTO localboards (board, seconds, played, alias) VALUES ('tunnelgunner.easy', 70, 1798070400, 'Bob');");
  EXPECT_EQ(table->latest(kEasy), 2);
  EXPECT_EQ(table->lastAdded(kEasy), own);
  EXPECT_EQ(table->lastAdded("tunnelgunner.hard"), 0);
}

}  // namespace

namespace shelltest {
namespace {

// A round submitted in one run is on the board at the next start, dated by
// the wall clock, and the save row is as it was.
TEST_F(Shell, SubmittedTimesOutliveTheRunAndLeaveTheSaveRowAlone) {
  start();
  const auto before = readTable(dbFile());
  // Fixes the wall clock of the first run only. The second start() makes a new engine, so the kDay
  // read later must come from the file.
  engine->wallClock.makeVirtual(kDay);
  services->setHighScore(kEasy, 150);
  services->setHighScore(kEasy, 90);
  // Replaces the engine and with it the services object, so services points to the new one from
  // here on.
  start();
  const std::vector<eng::BoardEntry> best = services->scores().best(kEasy, 10);
  ASSERT_EQ(best.size(), 2u);
  EXPECT_EQ(best[0].value, 90);
  EXPECT_EQ(best[0].alias, "Ace");
  EXPECT_EQ(best[0].when, kDay);
  EXPECT_EQ(readTable(dbFile()), before);
}

// Another program holding the file's write lock from a process of its own:
// `holdMs` in every `periodMs`, from the moment it is made until it goes.
class OtherWriter {
public:
  OtherWriter(const fs::path& file, int holdMs, int periodMs) {
    // The child reports on ready once its first transaction has begun; the parent ends the child
    // by closing its end of stop.
    int ready[2], stop[2];
    if (pipe(ready) != 0 || pipe(stop) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      // Without this the child would itself keep the write end of stop open and never see the
      // parent hang up.
      close(stop[1]);
      // Opened after the fork, because an SQLite connection must not be carried into a child
      // process.
      sqlite3* db = nullptr;
      sqlite3_open(file.c_str(), &db);
      for (bool first = true;; first = false) {
        // BEGIN IMMEDIATE takes the write lock at once, and setting lives to itself writes without
        // changing the row.
        sqlite3_exec(db, "BEGIN IMMEDIATE; UPDATE savedata SET lives = lives WHERE id =1;", nullptr, nullptr, nullptr);
        if (first && write(ready[1], "r", 1) != 1) _exit(2);
        pollfd gone{stop[0], POLLIN, 0};
        // The poll is both timer and stop signal: 0 means the hold time ran out, anything else
        // that the parent closed the pipe. With 1000 and 1200 the lock is held for 1000 ms, then
        // free for 200 ms.
        const bool stopped = poll(&gone, 1, holdMs) != 0;
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        // _exit leaves without running the exit handlers or flushing the output buffers copied
        // from the test process.
        if (stopped || poll(&gone, 1, periodMs - holdMs) != 0) _exit(0);
      }
    }
    close(ready[1]);
    close(stop[0]);
    char byte = 0;
    // Blocks until the child has reported, so the caller starts against a held lock. End of file
    // instead of a byte means there is no child at work, and running() is then false.
    if (read(ready[0], &byte, 1) != 1) pid_ = -1;
    close(ready[0]);
    stop_ = stop[1];
  }
  // Closing comes first: it wakes the child from its poll, and waiting before that would never
  // end. After the wait the lock is gone.
  ~OtherWriter() {
    close(stop_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  OtherWriter(const OtherWriter&) = delete;
  OtherWriter& operator=(const OtherWriter&) = delete;
  bool running() const { return pid_ > 0; }

private:
  pid_t pid_ = -1;
  int stop_ = -1;
};

// Lists the times in the order they were added, not by rank; empty if the table is missing.
std::vector<long long> fileBoard(const fs::path& file) {
  std::vector<long long> out;
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT seconds FROM localboards ORDER BY id", -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) out.push_back(sqlite3_column_int64(st, 0));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

// A win as the round end makes it: the score to the board, then the row.
void win(game::App& app, eng::GameServices& services, long long seconds) {
  services.setHighScore(kEasy, seconds);
  app.saveStore->recordWin(seconds, std::string("200"));
}

// A lock that comes and goes (1 s in every 1.2 s) only delays the wins: each
// entry and its row reach the file, each entry under its own id.
TEST_F(Shell, TheBoardsWaitOutABriefLockAsTheRowDoes) {
  start();
  engine->wallClock.makeVirtual(kDay);
  std::vector<long long> ids;
  {
    // The inner block ends the other process before the checks, so these read a file nobody is
    // locking.
    OtherWriter other(dbFile(), 1000, 1200);
    ASSERT_TRUE(other.running());
    for (long long seconds : {150, 140}) {
      win(*app, *services, seconds);
      ids.push_back(app->scoreTable->lastAdded(kEasy));
    }
  }
  EXPECT_TRUE(app->saveStore->persistent());
  EXPECT_EQ(fileBoard(dbFile()), (std::vector<long long>{150, 140}));
  EXPECT_EQ(ids, (std::vector<long long>{1, 2}));
  EXPECT_EQ(readTable(dbFile()).at(0).at(3), game::finalTime(140));
}

// Once the store gives up on the file, the boards go to memory with the row:
// what the file showed stays on them, and nothing more reaches the file.
TEST_F(Shell, TheBoardsMoveToMemoryWithTheRow) {
  start();
  engine->wallClock.makeVirtual(kDay);
  win(*app, *services, 200);
  testing::internal::CaptureStdout();
  {
    // The 2600 ms hold is meant to outlast the store's patience, unlike the 1000 ms above, so this
    // one write makes it give up.
    OtherWriter other(dbFile(), 2600, 5000);
    ASSERT_TRUE(other.running());
    app->saveStore->exec(game::SaveStore::kClearTour);
  }
  // The lock is already released here, so the file staying at 200 shows that the store does not go
  // back to it.
  win(*app, *services, 150);
  win(*app, *services, 120);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  EXPECT_NE(out.find("locked"), std::string::npos) << out;
  EXPECT_FALSE(app->saveStore->persistent());
  EXPECT_EQ(fileBoard(dbFile()), std::vector<long long>{200});
  EXPECT_EQ(readTable(dbFile()).at(0).at(3), game::finalTime(200));
  std::vector<long long> shown;
  for (const eng::BoardEntry& e : services->scores().best(kEasy, 10)) shown.push_back(e.value);
  EXPECT_EQ(shown, (std::vector<long long>{120, 150, 200}));
  // Ids count on from the file: 200 was entry 1, so 150 and 120 become 2 and 3 in memory.
  EXPECT_EQ(app->scoreTable->lastAdded(kEasy), 3);
  EXPECT_EQ(services->scores().latest(kEasy), 3);
}

}  // namespace
}  // namespace shelltest
