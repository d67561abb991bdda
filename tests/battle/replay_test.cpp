// A round recorded by the game plays back the same, and a replay that is not
// the round it claims to be is caught.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scripted_players.h"

namespace {

namespace fs = std::filesystem;

// The status stays -1 when the game could not be started or was ended by a signal, so neither case
// can pass for one of the exit codes the tests expect: 0 for a good run, 1 for a replay that ends
// differently, 2 for a refused file.
struct GameRun {
  int status = -1;
  std::string out, err;
};

// Runs the game with `args`; its standard output and error apart.
GameRun game(const std::string& args, const fs::path& dir) {
  // Each run in the same `dir` overwrites this file, so its text is copied into the result before
  // returning.
  const fs::path err = dir / "stderr.txt";
  // A shell runs this line and splits it at spaces, so the paths inside `args` must contain none.
  const std::string command = std::string(TG_BINARY) + " " + args + " 2>" + err.string();
  GameRun r;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) r.out += buf;
  // pclose waits for the game to exit, so its standard error is complete in the file before it is
  // read below.
  const int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(err);
  std::ostringstream s;
  s << in.rdbuf();
  r.err = s.str();
  return r;
}

// A file that cannot be opened reads as an empty string. Callers comparing two files therefore
// check that one is not empty first, or two missing files would count as equal.
std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream closes at the end of the statement, so the text is on disk before a game is
// started on it.
void write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// The newline at the end of the output adds no empty last line: "a\nb\n" gives "b", and empty text
// gives "".
std::string lastLine(const std::string& text) {
  std::string line, last;
  std::istringstream in(text);
  while (std::getline(in, line)) last = line;
  return last;
}

// Dumps at ten times through the round, from the aim to the win panel.
const std::vector<eng::Ms> kDumpTimes = {1000, 5000, 20000, 40000, 60000, 90000, 120000, 150000, 170000, 175000};

// Each option starts with a space, so the result can be appended to other arguments: the prefix
// "recorded-" at 1000 gives " --dump 1000:", then the path of recorded-1000.json in `dir`.
std::string dumpArgs(const fs::path& dir, const std::string& prefix) {
  std::string args;
  for (eng::Ms t : kDumpTimes) {
    args += " --dump " + std::to_string(t) + ":" + (dir / (prefix + std::to_string(t) + ".json")).string();
  }
  return args;
}

// The good player's Easy round, recorded headless once for every test here.
class ReplayTest : public testing::Test {
protected:
  static void SetUpTestSuite() {
    // The process id keeps test processes running at the same time out of each other's files.
    dir_ = new fs::path(fs::temp_directory_path() / ("replay-test-" + std::to_string(::getpid())));
    fs::remove_all(*dir_);
    fs::create_directories(*dir_ / "save-a");
    write(*dir_ / "good.txt", battletest::goodPlayerScript({0, 480, 320}, 180000));
    // The outcome is not checked here; each test asserts the status first, so a failed recording
    // shows up with its error text.
    recording_ = new GameRun(game("--headless --start-scene level1 --run-for 180000 --size 960x640 --data-dir " +
                                      (*dir_ / "save-a").string() + " --input " + (*dir_ / "good.txt").string() +
                                      " --record " + (*dir_ / "good.replay").string() + " --events " +
                                      (*dir_ / "recorded.log").string() + dumpArgs(*dir_, "recorded-"),
                                  *dir_));
  }
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
    delete recording_;
  }
  static const fs::path& dir() { return *dir_; }
  // `extra` is joined on directly and must begin with a space.
  static GameRun replay(const std::string& file, const std::string& extra = "") {
    return game("--headless --replay " + (dir() / file).string() + extra, dir());
  }
  static fs::path* dir_;
  static GameRun* recording_;
};

fs::path* ReplayTest::dir_ = nullptr;
GameRun* ReplayTest::recording_ = nullptr;

TEST_F(ReplayTest, PlaysBackTheSameRoundHeadless) {
  ASSERT_EQ(recording_->status, 0) << recording_->err;
  const std::string text = read(dir() / "good.replay");
  // The newline in front ties the match to the start of a line.
  ASSERT_NE(text.find("\noutcome won "), std::string::npos) << text;

  // A save folder of its own keeps the replay from seeing what the recording left in save-a.
  fs::create_directories(dir() / "save-b");
  const GameRun r = replay("good.replay", " --data-dir " + (dir() / "save-b").string() + " --events " +
                                              (dir() / "replayed.log").string() + dumpArgs(dir(), "replayed-"));
  EXPECT_EQ(r.status, 0) << r.err;
  // Searching backwards from position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(lastLine(r.out).rfind("won ", 0), 0u) << lastLine(r.out);
  EXPECT_NE(lastLine(r.out).find("matches the recorded round"), std::string::npos) << lastLine(r.out);
  const std::string recordedLog = read(dir() / "recorded.log");
  EXPECT_FALSE(recordedLog.empty());
  EXPECT_EQ(read(dir() / "replayed.log"), recordedLog);
  for (eng::Ms t : kDumpTimes) {
    const std::string recorded = read(dir() / ("recorded-" + std::to_string(t) + ".json"));
    EXPECT_FALSE(recorded.empty()) << t;
    EXPECT_EQ(read(dir() / ("replayed-" + std::to_string(t) + ".json")), recorded) << "dump at " << t;
  }
}

// The last move of the first aim, a few units further along: the round
// goes otherwise, and the replay says so.
TEST_F(ReplayTest, AMovedTouchDoesNotMatch) {
  ASSERT_EQ(recording_->status, 0) << recording_->err;
  std::istringstream in(read(dir() / "good.replay"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // The line just before the first lift should be the aim's last move; the phase check below stops
  // the test if it is not.
  auto firstLift = std::find_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.find(" touch ended ") != std::string::npos; });
  ASSERT_NE(firstLift, lines.end());
  std::string& lastMove = *(firstLift - 1);
  std::istringstream words(lastMove);
  std::string time, kind, phase;
  double x = 0, y = 0;
  int id = 0;
  ASSERT_TRUE((words >> time >> kind >> phase >> x >> y >> id) && phase == "moved") << lastMove;
  // The time is kept as its original text, so the touch stays on its frame and only its place
  // changes: an x of 100 becomes 96.000000.
  lastMove = time + " touch moved " + std::to_string(x - 4) + " " + std::to_string(y) + " " + std::to_string(id);
  std::string moved;
  for (const std::string& l : lines) moved += l + "\n";
  write(dir() / "moved.replay", moved);
  const GameRun r = replay("moved.replay");
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(lastLine(r.out).find("the recorded round was won"), std::string::npos) << lastLine(r.out);
}

TEST_F(ReplayTest, RefusesWhatIsNotAWholeReplay) {
  ASSERT_EQ(recording_->status, 0) << recording_->err;
  const std::string whole = read(dir() / "good.replay");
  std::string garbage = whole;
  // The bad line goes in after the first line break past the middle, so it stands alone and the
  // lines around it stay whole.
  garbage.insert(garbage.find('\n', garbage.size() / 2) + 1, "4500 tuch began 1 2 3\n");
  std::string otherVersion = whole;
  // Only the first "version " changes, and the old number stays behind the new prefix: N becomes
  // 0.N.
  otherVersion.replace(otherVersion.find("version "), std::string("version ").size(), "version 0.");
  const struct {
    const char* name;
    std::string text;
    const char* says;
  } cases[] = {
      {"half.replay", whole.substr(0, whole.size() / 2), "cut short"},
      {"garbage.replay", garbage, "not an input line"},
      {"empty.replay", "", "not a Tunnel Gunner replay"},
      {"other.replay", otherVersion, "recorded by version 0."},
  };
  for (const auto& c : cases) {
    write(dir() / c.name, c.text);
    const GameRun r = replay(c.name);
    EXPECT_EQ(r.status, 2) << c.name;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
    // One line break means the refusal is a single line, with no other output around it.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.name << ": " << r.err;
  }
  EXPECT_EQ(replay("missing.replay").status, 2);
}

}  // namespace

namespace {

// Without --record the round is kept in the save folder, and a won one
// beside its leaderboard entry too: the very round recorded above.
TEST_F(ReplayTest, AWonRoundIsKeptAsTheLastRoundAndWithItsEntry) {
  ASSERT_EQ(recording_->status, 0) << recording_->err;
  const fs::path save = dir() / "save-c";
  fs::create_directories(save);
  // No --size is given, so the comparisons below hold only while the default size yields the same
  // recording as 960x640.
  const GameRun r = game("--headless --start-scene level1 --run-for 180000 --data-dir " + save.string() + " --input " +
                             (dir() / "good.txt").string(),
                         dir());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string recorded = read(dir() / "good.replay");
  EXPECT_EQ(read(save / "last-round.replay"), recorded);
  std::vector<fs::path> kept;
  // A missing replays folder makes the iterator throw, which also fails the test.
  for (const auto& entry : fs::directory_iterator(save / "replays")) kept.push_back(entry.path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(read(kept[0]), recorded);
}

}  // namespace
