// A round's replay reaches its file whole or not at all, and a won round's
// replay is kept the moment it is won.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/whole_file.h"
#include "battle/scripted_players.h"
#include "engine/replay_format.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison and not as an exception.
std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream closes at the end of the statement, so the text is flushed before the next
// line runs.
void write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// Gives each test a folder named after the test and the process, emptied before and removed after
// it.
class ReplayFiles : public ::testing::Test {
public:
  void SetUp() override {
    dir = fs::temp_directory_path() / "tg-shell-tests" /
          (std::string("replay-files-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
           std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    // The tmpfs has to go first, since a mount point cannot be removed as a folder. MNT_DETACH
    // lets go of it even while something still holds a file open there.
    if (mounted) umount2(disk().c_str(), MNT_DETACH);
    fs::remove_all(dir);
  }
  fs::path disk() const { return dir / "disk"; }
  // A small tmpfs, filled to the last block: "" or why it cannot be had.
  std::string fullDisk(const std::string& keep = "") {
    fs::create_directories(disk());
    if (mount("tmpfs", disk().c_str(), "tmpfs", 0, "size=64k") != 0) return "mounting a tmpfs needs root";
    // Set as soon as the mount succeeds, so TearDown unmounts it whatever happens in the steps
    // below.
    mounted = true;
    // Written before the filler, while there is still room for it.
    if (!keep.empty()) write(disk() / "kept.replay", keep);
    std::ofstream filler(disk() / "filler", std::ios::binary);
    // Flushing after each block brings the disk's refusal into the stream's state at once; the
    // next write() then fails and ends the loop. Without it, blocks would sit in the buffer and
    // seem to be written.
    for (const std::string block(512, 'x'); filler.write(block.data(), block.size()); filler.flush()) {
    }
    return "";
  }

  fs::path dir;
  bool mounted = false;
};

// The earlier replay, 718 bytes, whatever goes wrong with the new one.
const std::string kEarlier(718, 'e');
// 100000 bytes are more than the 65536 of the whole tmpfs, so this text could not fit even without
// the filler.
const std::string kNew(100000, 'n');

TEST_F(ReplayFiles, AFailedWriteKeepsTheEarlierFileAndLeavesNoPartOfTheNewOne) {
  const struct {
    const char* what;
    // Sets `file` to the target and returns "" when the case is ready, or the reason to skip it,
    // such as missing root rights.
    std::string (*build)(ReplayFiles& t, fs::path& file);
    const char* says;
  } cases[] = {
      {"a full disk",
       [](ReplayFiles& t, fs::path& file) {
         file = t.disk() / "kept.replay";
         return t.fullDisk(kEarlier);
       },
       "No space left"},
      {"a FIFO of that name",
       [](ReplayFiles& t, fs::path& file) {
         file = t.dir / "fifo.replay";
         return std::string(mkfifo(file.c_str(), 0644) == 0 ? "" : "no FIFO");
       },
       "not a regular file"},
      {"a device of that name",
       [](ReplayFiles& t, fs::path& file) {
         file = t.dir / "null.replay";
         // Device 1,3 is the null device on Linux: it would accept every byte and drop it, so a
         // write there would look like a success.
         return std::string(mknod(file.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 ? "" : "mknod needs root");
       },
       "not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path file;
    if (const std::string why = c.build(*this, file); !why.empty()) {
      std::printf("skipped %s: %s\n", c.what, why.c_str());
      continue;
    }
    // Taken before the write: a new file renamed over the FIFO or the device would change the type
    // to regular.
    const fs::file_type before = fs::status(file).type();
    // writeWholeFile returns "" on success, in which nothing can be found, so an unexpected
    // success fails here too.
    EXPECT_NE(game::writeWholeFile(file, kNew).find(c.says), std::string::npos);
    EXPECT_EQ(fs::status(file).type(), before);
    // Only a regular file is read back; opening a FIFO that has no writer would block the test.
    if (before == fs::file_type::regular) EXPECT_EQ(read(file), kEarlier);
    EXPECT_FALSE(fs::exists(file.string() + ".partial"));
  }
}

TEST_F(ReplayFiles, WhatALeftPartialFileIsDoesNotStopTheWrite) {
  const fs::path file = dir / "last-round.replay";
  write(file, kEarlier);
  ASSERT_EQ(mkfifo((file.string() + ".partial").c_str(), 0644), 0);  // no reader: opening it would block
  EXPECT_EQ(game::writeWholeFile(file, kNew), "");
  EXPECT_EQ(read(file), kNew);
  // The FIFO itself is gone as well, not just passed over.
  EXPECT_FALSE(fs::exists(file.string() + ".partial"));
}

// The outcome of one finished run. A status of -1 means it did not exit by itself, for example
// because a signal ended it; `err` holds stdout followed by stderr.
struct GameRun {
  int status = -1;
  std::string err;
};

// Runs the binary through the shell and waits for it. The arguments are not quoted, so paths in
// them must hold no spaces. Both output files are overwritten by each run in the same folder.
GameRun game(const std::string& args, const fs::path& dir) {
  const std::string command = std::string(TG_BINARY) + " " + args + " 2>" + (dir / "stderr.txt").string() + " >" +
                              (dir / "stdout.txt").string();
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(dir / "stdout.txt") + read(dir / "stderr.txt")};
}

TEST_F(ReplayFiles, AFailedRecordIsStatusOneWithOneLineAndTheEarlierFileKept) {
  if (const std::string why = fullDisk(kEarlier); !why.empty()) GTEST_SKIP() << why;
  // The save folder lies outside the full disk, so the recording is the one thing that runs out of
  // space.
  fs::create_directories(dir / "save");
  const GameRun r = game("--headless --start-scene level1 --run-for 3000 --data-dir " + (dir / "save").string() +
                             " --record " + (disk() / "kept.replay").string(),
                         dir);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("replay: cannot write " + (disk() / "kept.replay").string()), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << "one line beside the CREATE line:\n" << r.err;
  EXPECT_EQ(read(disk() / "kept.replay"), kEarlier);
}

// The good player wins Easy at about game second 163 and the game stays on
// the victory screen: killed there, it has kept the round already, whole,
// and it plays back to the same win.
TEST_F(ReplayFiles, AWonRoundIsKeptAtTheWinSoAKillOnTheVictoryScreenLosesNothing) {
  const fs::path save = dir / "save";
  fs::create_directories(save);
  // The script covers 180000 ms, 180 game seconds, which reaches past the win at about 163.
  write(dir / "good.txt", battletest::goodPlayerScript({0, 480, 320}, 180000));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    // 86400000 ms is a full day of game time, so the run does not reach its own end before the
    // kill.
    execl(TG_BINARY, TG_BINARY, "--headless", "--start-scene", "level1", "--run-for", "86400000", "--data-dir",
          save.c_str(), "--input", (dir / "good.txt").c_str(), nullptr);
    // Reached only when execl fails. _exit leaves without running the exit handlers and buffers
    // copied from the test process.
    _exit(127);
  }
  fs::path kept;
  // Looks every 20 ms and gives up after 90 seconds of waiting. Until the replays folder exists,
  // the error code makes the iteration empty where it would otherwise throw.
  for (auto waited = std::chrono::milliseconds(0); kept.empty() && waited < std::chrono::seconds(90);
       waited += std::chrono::milliseconds(20)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(save / "replays", ec)) {
      // A name ending in ".replay.partial" has the extension ".partial", so a file still being
      // written is not taken for a kept one.
      if (entry.path().extension() == ".replay") kept = entry.path();
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // on the victory screen now
  // SIGKILL cannot be caught, so nothing can be saved on the way out. waitpid then makes sure the
  // process is gone before its files are read, and the assertion comes after both so that a
  // failure leaves no child running.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  ASSERT_FALSE(kept.empty()) << "no replay was kept while the victory screen was up";

  eng::Replay replay;
  std::string error;
  ASSERT_TRUE(eng::parseReplay(read(kept), replay, error)) << error;
  EXPECT_EQ(replay.outcome.result, "won");
  // The win is stored under two names, and both files must hold the same bytes.
  EXPECT_EQ(read(save / "last-round.replay"), read(kept));
  const GameRun r = game("--headless --replay " + kept.string(), dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("matches the recorded round"), std::string::npos) << r.err;
  // Checked as the score server checks it: the save folder it names stays empty.
  const fs::path empty = dir / "check";
  fs::create_directories(empty);
  const GameRun check = game("--headless --replay " + kept.string() + " --data-dir " + empty.string(), dir);
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_NE(check.err.find("matches the recorded round"), std::string::npos) << check.err;
  EXPECT_TRUE(fs::is_empty(empty));
}

}  // namespace
