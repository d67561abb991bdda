#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "app/save_store.h"
#include "shell_fixture.h"

namespace shelltest {
namespace {

namespace fs = std::filesystem;

// A returning player: the tour is done and the best time is five minutes.
void writeReturningPlayer(const fs::path& file) {
  execSql(file, game::SaveStore::kCreate);
  execSql(file, game::SaveStore::kInsertFirstRow);
  execSql(file, "UPDATE savedata SET tourggt = '0' WHERE id =1;");
  execSql(file, "UPDATE savedata SET besttime = '  5.00' WHERE id =1;");
}

// Each fault is built for real; what needs root (a mount) or a player who is
// not root (file permissions) is skipped with the reason when it cannot be had.
struct Fault {
  const char* what;
  // Builds the fault in the documents folder; returns why it cannot, or "".
  std::string (*build)(const fs::path& documents);
  const char* says;  // in the one line
  bool rowReadable;  // the returning player's row can still be read
  bool asPlayer;     // permissions matter: run as a user who is not root
};

std::string mountTmpfs(const fs::path& at, const char* size) {
  fs::create_directories(at);
  const std::string options = std::string("size=") + size;
  if (mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) != 0) return "mounting a tmpfs needs root";
  return "";
}

// The documents folder of the faults that are not about permissions; a small
// tmpfs is mounted there for those only a file system can make.
fs::path mounted(const fs::path& dir) { return dir / "mnt"; }

const Fault kFaults[] = {
    {"read-only file",
     [](const fs::path& d) {
       writeReturningPlayer(d / "DuvaziDBA.db");
       fs::permissions(d / "DuvaziDBA.db", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       return std::string();
     },
     "it is read-only", true, true},
    {"read-only folder",
     [](const fs::path& d) {
       writeReturningPlayer(d / "DuvaziDBA.db");
       fs::permissions(d / "DuvaziDBA.db", fs::perms::all);
       fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
       return std::string();
     },
     "its folder is read-only", true, true},
    {"read-only mount",
     [](const fs::path& d) {
       if (auto why = mountTmpfs(d, "256k"); !why.empty()) return why;
       writeReturningPlayer(d / "DuvaziDBA.db");
       if (mount("tmpfs", d.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) != 0) return std::string("no remount");
       return std::string();
     },
     "it is read-only", true, false},
    {"full disk",
     [](const fs::path& d) {
       if (auto why = mountTmpfs(d, "64k"); !why.empty()) return why;
       writeReturningPlayer(d / "DuvaziDBA.db");
       std::ofstream filler(d / "filler", std::ios::binary);
       const std::string block(4096, 'x');
       while (filler.write(block.data(), block.size())) filler.flush();
       return std::string();
     },
     "full", true, false},
    {"symlink to /dev/full",
     [](const fs::path& d) {
       if (!fs::exists("/dev/full")) return std::string("no /dev/full here");
       fs::create_symlink("/dev/full", d / "DuvaziDBA.db");
       return std::string();
     },
     "full", false, false},
    {"damaged after the first page",
     [](const fs::path& d) {
       writeReturningPlayer(d / "DuvaziDBA.db");
       std::fstream f(d / "DuvaziDBA.db", std::ios::binary | std::ios::in | std::ios::out);
       f.seekp(4096);
       f << std::string(4096, '\x5a');
       return std::string();
     },
     "it is damaged", false, false},
    {"table of another shape",
     [](const fs::path& d) {
       execSql(d / "DuvaziDBA.db", "CREATE TABLE savedata (id INTEGER PRIMARY KEY, besttime, tourggt);");
       execSql(d / "DuvaziDBA.db", "INSERT INTO savedata VALUES (1, '  5.00', '0');");
       return std::string();
     },
     "its table savedata has other columns", true, false},
    {"row whose id is not 1",
     [](const fs::path& d) {
       writeReturningPlayer(d / "DuvaziDBA.db");
       execSql(d / "DuvaziDBA.db", "UPDATE savedata SET id = 7;");
       return std::string();
     },
     "its row is not row 1", true, false},
};

class StorageFault : public Shell, public ::testing::WithParamInterface<Fault> {
protected:
  void TearDown() override {
    umount2(mounted(dir).c_str(), MNT_DETACH);
    std::error_code ec;
    fs::permissions(dir, fs::perms::all, ec);
    Shell::TearDown();
  }

  // Plays a start, a level's first write and a win; returns what went wrong.
  std::string play() {
    const fs::path file = fs::path(documents) / game::SaveStore::kFileName;
    const bool device = fs::is_symlink(file);
    const std::string before = device ? "" : readBytes(file);
    testing::internal::CaptureStdout();
    start();
    engine->runUntil(2000);
    app->saveStore->exec(game::SaveStore::kClearTour);
    const auto bestRead = app->saveStore->select(game::SaveStore::kSelect).at(0).at("besttime");
    app->saveStore->recordWin(240, bestRead);
    const std::string out = testing::internal::GetCapturedStdout();

    std::string problems;
    auto expect = [&problems](bool ok, const std::string& what) {
      if (!ok) problems += what + "\n";
    };
    const Fault& f = GetParam();
    const auto lines = std::count(out.begin(), out.end(), '\n');
    expect(out.find("save store: cannot use") != std::string::npos && out.find(f.says) != std::string::npos,
           "the line says '" + std::string(f.says) + "':\n" + out);
    expect(lines == 2, "one line beside the CREATE line:\n" + out);
    expect(!app->saveStore->persistent(), "the file is no longer written");
    expect(scene() == (f.rowReadable ? "menu" : "Tour"), "the returning player goes on from the row: " + scene());
    if (f.rowReadable) expect(bestRead == std::optional<std::string>("  5.00"), "the best time read is the row's");
    const auto row = app->saveStore->select(game::SaveStore::kSelect).at(0);
    expect(row.at("newtime") == std::optional<std::string>(game::finalTime(240)), "the win is kept in memory");
    expect(device ? fs::is_symlink(file) : readBytes(file) == before, "the file is left as it was");
    return problems;
  }
};

TEST_P(StorageFault, IsSaidOnceAndPlayGoesOnFromTheRowLeavingTheFile) {
  // Permission faults use the test's folder; the others a folder of their own, a mount when they need one.
  const fs::path folder = GetParam().asPlayer ? dir : mounted(dir);
  fs::create_directories(folder);
  documents = folder.string();
  if (const std::string why = GetParam().build(folder); !why.empty()) GTEST_SKIP() << why;
  if (!GetParam().asPlayer || geteuid() != 0) {
    EXPECT_EQ(play(), "");
    return;
  }
  // Root writes through any permission: play as nobody in a child process.
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFds[0]);
    std::string problems = setgid(65534) == 0 && setuid(65534) == 0 ? play() : "cannot become nobody";
    if (write(pipeFds[1], problems.data(), problems.size()) < 0) _exit(2);
    _exit(0);
  }
  close(pipeFds[1]);
  std::string problems;
  char buf[512];
  for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) problems.append(buf, std::size_t(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(problems, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, StorageFault, ::testing::ValuesIn(kFaults), [](const auto& info) {
  std::string n = info.param.what;
  for (char& c : n) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return n;
});

// Another program holding the file for longer than the busy timeout: the
// row is read, the first write waits, then the run plays on in memory.
TEST_F(Shell, AFileLockedByAnotherWriterIsReadAndNotWritten) {
  writeReturningPlayer(dbFile());
  sqlite3* other = nullptr;
  sqlite3_open(dbFile().c_str(), &other);
  sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE savedata SET lives = '9' WHERE id =1;", nullptr, nullptr, nullptr);
  testing::internal::CaptureStdout();
  start();
  engine->runUntil(2000);
  EXPECT_EQ(scene(), "menu");
  app->saveStore->exec(game::SaveStore::kClearTour);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("save store: cannot use"), std::string::npos) << out;
  EXPECT_NE(out.find("locked"), std::string::npos) << out;
  EXPECT_FALSE(app->saveStore->persistent());
  sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
  sqlite3_close(other);
}

// A lock held for a moment only delays the write.
TEST_F(Shell, ABriefLockDelaysTheWrite) {
  start();
  sqlite3* other = nullptr;
  sqlite3_open(dbFile().c_str(), &other);
  sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE savedata SET lives = '9' WHERE id =1;", nullptr, nullptr, nullptr);
  std::thread release([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
  });
  app->saveStore->exec(game::SaveStore::kClearTour);
  release.join();
  sqlite3_close(other);
  EXPECT_TRUE(app->saveStore->persistent());
  const auto rows = readTable(dbFile());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][13], "0");
  EXPECT_EQ(rows[0][6], "9");
}

// Values no game ever wrote stay small, and a best time that is no time is
// shown as a dash and replaced by the next win.
TEST_F(Shell, HostileStoredValuesAreCutShortAndNoTimeIsReplaced) {
  writeReturningPlayer(dbFile());
  execSql(dbFile(), "UPDATE savedata SET totalscore = '" + std::string(100000, '9') + "' WHERE id =1;");
  start();
  const auto row = app->saveStore->select(game::SaveStore::kSelect).at(0);
  EXPECT_EQ(row.at("totalscore")->size(), std::size_t(game::SaveStore::kLongestValue));

  const std::optional<std::string> noTimes[] = {"abc", "nan", "", std::nullopt, "-1", "-inf", "inf", "0"};
  for (const auto& stored : noTimes) {
    EXPECT_FALSE(game::isUsableTime(stored)) << stored.value_or("NULL");
    EXPECT_TRUE(app->saveStore->recordWin(240, stored)) << stored.value_or("NULL");
    EXPECT_EQ(readTable(dbFile())[0][4], "  4.00");
    execSql(dbFile(), "UPDATE savedata SET besttime = '  5.00' WHERE id =1;");
  }
  EXPECT_TRUE(game::isUsableTime(std::string("  5.00")));
  EXPECT_FALSE(app->saveStore->recordWin(300, std::string("  5.00")));
}

// Many rows: only the last is kept while stepping through them.
TEST_F(Shell, ManyRowsKeepOnlyTheLast) {
  writeReturningPlayer(dbFile());
  execSql(dbFile(),
          "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
          "INSERT INTO savedata (id, tourggt) SELECT i, 'x' || i FROM n;");
  start();
  const auto rows = app->saveStore->select(game::SaveStore::kSelect);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("tourggt"), std::optional<std::string>("x5000"));
}

}  // namespace
}  // namespace shelltest
