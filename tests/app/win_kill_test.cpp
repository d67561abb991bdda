#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "app/save_store.h"
#include "app/score_table.h"
#include "engine/log.h"
#include "shell_fixture.h"

namespace shelltest {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Before the win: the latest time 6 minutes, the best 5. The win takes 4.
const std::vector<std::string> kOld = {"  6.00", "  5.00"};
const std::vector<std::string> kNew = {"  4.00", "  4.00"};

void writeRowBeforeTheWin(const fs::path& file) {
  fs::remove(file);
  execSql(file, game::SaveStore::kCreate);
  execSql(file, game::SaveStore::kInsertFirstRow);
  execSql(file, "UPDATE savedata SET newtime = '  6.00' WHERE id =1;");
  execSql(file, "UPDATE savedata SET besttime = '  5.00' WHERE id =1;");
}

// A game process that opens the save, says it is ready and records the win.
pid_t startWinner(const fs::path& folder, int& ready) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    auto store = std::make_shared<game::SaveStore>(folder.string());
    game::ScoreTable boards(store);
    if (write(fds[1], "r", 1) != 1) _exit(2);
    boards.add("tunnelgunner.easy", 240, 1798070400, "Ace");
    store->recordWin(240, std::string("  5.00"));
    _exit(0);
  }
  close(fds[1]);
  ready = fds[0];
  return child;
}

// The win's entries on the boards, as another program reads the file.
int boardEntries(const fs::path& file) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  int n = -1;
  if (sqlite3_prepare_v2(db, "SELECT count(*) FROM localboards WHERE seconds = 240", -1, &st, nullptr) != SQLITE_OK) {
    n = 0;  // the win made the table, so none before it
  } else if (sqlite3_step(st) == SQLITE_ROW) {
    n = sqlite3_column_int(st, 0);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return n;
}

// Kills the game at random moments of a win's writes: whenever it dies, the
// file is sound and holds the row and the boards of before the win, or both
// of after it.
TEST_F(Shell, AKillDuringAWinLeavesTheOldRowOrTheNew) {
  const fs::path file = dir / game::SaveStore::kFileName;
  // How long the writes take here, to spread the kills over them.
  writeRowBeforeTheWin(file);
  int ready = -1;
  pid_t child = startWinner(dir, ready);
  ASSERT_GT(child, 0);
  char byte = 0;
  ASSERT_EQ(read(ready, &byte, 1), 1);
  const auto begun = Clock::now();
  int status = 0;
  waitpid(child, &status, 0);
  const auto span =
      std::max<long long>(200, std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - begun).count());
  close(ready);

  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  std::uniform_int_distribution<long long> when(0, span);
  int oldRows = 0, newRows = 0;
  for (int kill = 0; kill < 100; ++kill) {
    writeRowBeforeTheWin(file);
    fs::remove(dir / "DuvaziDBA.db-journal");
    child = startWinner(dir, ready);
    ASSERT_GT(child, 0);
    ASSERT_EQ(read(ready, &byte, 1), 1);
    std::this_thread::sleep_for(std::chrono::microseconds(when(random)));
    ::kill(child, SIGKILL);
    waitpid(child, &status, 0);
    close(ready);

    // The next start: SQLite rolls a half-written win back from its journal.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check;", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") << "seed " << seed;
    sqlite3_finalize(st);
    sqlite3_close(db);
    const auto rows = readTable(file);
    ASSERT_EQ(rows.size(), 1u) << "seed " << seed;
    const std::vector<std::string> times = {rows[0][3], rows[0][4]};
    EXPECT_TRUE(times == kOld || times == kNew)
        << "newtime '" << times[0] << "', besttime '" << times[1] << "' after kill " << kill << ", seed " << seed;
    EXPECT_EQ(boardEntries(file), times == kNew ? 1 : 0) << "the board moves with the row, kill " << kill;
    (times == kOld ? oldRows : newRows) += 1;
  }
  eng::log("win kills: " + std::to_string(oldRows) + " old rows, " + std::to_string(newRows) + " new rows over " +
           std::to_string(span) + " us of writes");
}

}  // namespace
}  // namespace shelltest
