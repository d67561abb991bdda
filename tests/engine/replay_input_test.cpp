// A replay is input from outside: read only from a regular file of a
// replay's size, its numbers within what the game can run, and refused in
// one short line otherwise.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/replay.h"
#include "engine_fixture.h"

namespace enginetest {
namespace {

namespace fs = std::filesystem;

// A short round of the Easy level as the game writes it.
std::string aReplay(const std::string& level = "level1") {
  // The cases below replace lines of this text by their exact wording, such as "end 60" or "start
  // 0 boot", so a change to these values has to be made there too.
  eng::Replay r;
  r.level = level;
  r.wallclockBase = 1798091957;
  r.startFrame = 0;
  r.input = {"500 key space down", "900 key space up"};
  r.endFrame = 60;
  return eng::formatReplay(r);
}

// Changes the first match only. If the line is not there the text comes back unchanged, and a case
// built on it would then play a good replay and fail for want of a refusal.
std::string replaced(std::string text, const std::string& line, const std::string& with) {
  const auto at = text.find(line);
  return at == std::string::npos ? text : text.replace(at, line.size(), with);
}

struct Refusal {
  // Becomes part of the test's name, so letters, digits and underscores only, and no two alike.
  const char* name;
  // Makes the file at `file`: "" or why it cannot be made here.
  std::string (*make)(const fs::path& file);
  // Looked for anywhere in what the game prints, so a part of the message is enough.
  const char* says;
};

std::string writeText(const fs::path& file, const std::string& text) {
  // The stream is a temporary, closed at the end of this statement, so the file is complete when
  // the caller goes on to resize it.
  std::ofstream(file, std::ios::binary) << text;
  return "";
}

const Refusal kRefusals[] = {
    {"Zeroes",
     [](const fs::path& file) { return std::string(symlink("/dev/zero", file.c_str()) == 0 ? "" : "no link"); },
     "not a regular file"},
    {"Fifo", [](const fs::path& file) { return std::string(mkfifo(file.c_str(), 0644) == 0 ? "" : "no FIFO"); },
     "not a regular file"},
    {"HundredMegabytes",
     [](const fs::path& file) {
       writeText(file, aReplay());
       // Grows the file with zero bytes behind a good replay, so only its size is wrong.
       fs::resize_file(file, 100'000'000);
       return std::string();
     },
     "larger than a replay can be"},
    {"ALongBadLine",
     [](const fs::path& file) {
       return writeText(file, replaced(aReplay(), "900 key space up", "900 key " + std::string(3'000'000, 'x')));
     },
     "line 8: not an input line: '900 key xxxxxxxx"},
    {"AnEscapeInABadLine",
     [](const fs::path& file) {
       // The escape and the bell character must each come out as a question mark, so that the
       // message cannot steer the terminal it is shown on.
       return writeText(file, replaced(aReplay(), "900 key space up", "900 \x1b]0;owned\x07 up"));
     },
     "'900 ?]0;owned? up'"},
    {"EndBeyondADay",
     [](const fs::path& file) { return writeText(file, replaced(aReplay(), "end 60", "end 3000000000000000")); },
     "end must be a frame from 0 to 2592000"},
    {"StartBeyondADay",
     [](const fs::path& file) {
       // 2592000 is a day of frames at 30 a second: 30 x 86400.
       return writeText(file, replaced(aReplay(), "start 0 boot", "start 9300000000000000 boot"));
     },
     "start must be a frame from 0 to 2592000"},
    {"WallClockBeyondTheYear9999",
     [](const fs::path& file) {
       return writeText(file, replaced(aReplay(), "wallclock 1798091957", "wallclock 9223372036854775807"));
     },
     "the wall clock must be 0 to 253402300799"},
    {"WallClockBeforeTheYear0",
     [](const fs::path& file) { return writeText(file, replaced(aReplay(), "wallclock 1798091957", "wallclock -1")); },
     "the wall clock must be 0 to 253402300799"},
    {"UnknownLevel", [](const fs::path& file) { return writeText(file, aReplay("nowhere")); },
     "the replay's round was played in 'nowhere', which this game has no scene of"},
};

class ReplayInput : public ::testing::TestWithParam<Refusal> {
protected:
  void SetUp() override {
    // The case name and the process id keep cases that run side by side out of each other's
    // folders.
    dir = fs::temp_directory_path() / "tg-engine-tests" /
          (std::string("replay-input-") + GetParam().name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

// Runs the real game on the bad file and judges it by its exit status, its error output and its
// peak memory. A case whose file cannot be made on this system is skipped.
TEST_P(ReplayInput, IsRefusedInOneShortLineWithStatusTwo) {
  const fs::path file = dir / "round.replay";
  if (const std::string why = GetParam().make(file); !why.empty()) GTEST_SKIP() << why;
  // A game that blocks on the file is stopped after a while, and fails here.
  const std::string command = "timeout 60 " + std::string(TG_BINARY) + " --headless --replay " + file.string() +
                              " --data-dir " + (dir / "save").string() + " 2>&1 >/dev/null";
  FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string err;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) err += buf;
  const int status = pclose(p);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2) << err;
  EXPECT_NE(err.find(GetParam().says), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_LT(err.size(), 400u) << "a refusal quotes only the start of what it refuses";
  EXPECT_EQ(err.find("--start-scene"), std::string::npos) << err;
  rusage usage{};
  // Counts only children that have been waited for, which pclose has done. It gives the largest of
  // them so far, so earlier cases in the same process count too.
  getrusage(RUSAGE_CHILDREN, &usage);
  EXPECT_LT(usage.ru_maxrss, 200 * 1024) << "kB at the peak: the file is not read whole into memory";
}

INSTANTIATE_TEST_SUITE_P(Files, ReplayInput, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// The bounds themselves still play.
TEST(ReplayInputBounds, TheLastSecondOfTheYear9999AndADayOfFramesAreReplays) {
  eng::Replay r;
  std::string error;
  std::string text = replaced(aReplay(), "wallclock 1798091957", "wallclock 253402300799");
  text = replaced(text, "end 60", "end 2592000");
  EXPECT_TRUE(eng::parseReplay(text, r, error)) << error;
  EXPECT_EQ(r.endFrame, 2592000);
  // One frame past the bound is refused; the wall clock stays at its own bound, so only the end
  // frame makes the difference.
  EXPECT_FALSE(eng::parseReplay(replaced(text, "end 2592000", "end 2592001"), r, error));
}

// Throwaway save folders of killed runs are swept by the next one; a live
// run's are left alone.
TEST(ScratchFolders, LieInOneFolderAndTheNextRunSweepsWhatKilledRunsLeft) {
  // A child that exits at once gives the number of a process that is surely over. _exit leaves out
  // the exit handlers and buffered output copied from the test program.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  // Until it is waited for, an ended child still holds its process id and could pass for a live
  // run.
  waitpid(gone, nullptr, 0);
  fs::path home;
  {
    // Made only to learn which folder the scratch folders lie in.
    eng::ScratchFolder first;
    ASSERT_FALSE(first.path().empty());
    home = fs::path(first.path()).parent_path();
  }
  const fs::path left = home / ("run-" + std::to_string(gone) + "-abcdef");
  const fs::path live = home / ("run-" + std::to_string(getpid()) + "-ghijkl");
  // The inner folder makes the sweep prove that it removes a folder with something in it.
  fs::create_directories(left / "replays");
  fs::create_directories(live);
  {
    eng::ScratchFolder next;
    EXPECT_EQ(fs::path(next.path()).parent_path(), home);
    EXPECT_FALSE(fs::exists(left)) << "left by a run that is gone";
    EXPECT_TRUE(fs::exists(live)) << "a run still going keeps its folder";
  }
  // Made by hand and named after this process, so no sweep takes it while the process lives; the
  // test has to remove it.
  fs::remove_all(live);
}

}  // namespace
}  // namespace enginetest
