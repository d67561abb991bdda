/*
 * Checks the launch arguments, the timed input script and the headless driver in three steps:
 * parser calls, runs inside this process, and runs of the built binary through a shell. A Driver
 * test gives arguments and script text to run(), which writes the script, parses the arguments and
 * starts runHeadless on a Probe scene. The Probe's handlers add to the fixture's heard list, which
 * outlives the run, and output files are read back from the fixture's folder. Exit status 0 is a
 * completed run, 1 a run that failed, such as on a write, and 2 a refusal. Expected times sit on a
 * grid of 30 frames a second, so frame n falls at n * 1000 / 30 ms, rounded down.
 */
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/launch.h"
#include "engine/replay_format.h"
#include "engine_fixture.h"

namespace enginetest {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Reads in binary, so PNG bytes arrive unchanged. A file that cannot be opened gives an empty
// string, so a missing output shows up as a failed comparison and not as an exception.
std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Splits at newlines and drops them; a newline at the end of the file adds no empty entry. A
// missing file gives an empty list.
Strings readLines(const fs::path& file) {
  Strings lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One refused command line: the arguments without the program's name, and a piece of the message
// that must come back.
struct BadArgs {
  Strings args;
  std::string says;
};

class LaunchArgs : public ::testing::TestWithParam<BadArgs> {};

// Looks for the expected words anywhere in the message, so a row may quote just the part that
// matters to it. The whole message is printed when they are not found.
TEST_P(LaunchArgs, AreRefusedWithAReason) {
  eng::LaunchOptions options;
  std::string error;
  EXPECT_FALSE(eng::parseLaunchOptions(GetParam().args, options, error));
  EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
}

// Rows have no names of their own, so GoogleTest numbers them by position, and a row put in the
// middle renumbers those after it. The run length has its limit tested from both sides: 86400001
// is refused here and 86400000 is accepted in the next test. "8x8" has the right form and is still
// refused, so --size checks the values as well as the pattern.
INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchArgs,
    ::testing::Values(BadArgs{{"--bogus"}, "unknown argument '--bogus'"},
                      BadArgs{{"--run-for"}, "--run-for needs a value"},
                      BadArgs{{"--run-for", "-5"}, "--run-for wants milliseconds"},
                      BadArgs{{"--run-for", "12s"}, "--run-for wants milliseconds"},
                      BadArgs{{"--wallclock", "x"}, "--wallclock wants whole seconds"},
                      BadArgs{{"--size", "800"}, "--size wants WIDTHxHEIGHT"},
                      BadArgs{{"--size", "8x8"}, "--size wants WIDTHxHEIGHT"},
                      BadArgs{{"--screenshot", "shot.png"}, "--screenshot wants MS:FILE"},
                      BadArgs{{"--dump", "-1:state.json"}, "--dump wants MS:FILE"},
                      BadArgs{{"--dump", "100:"}, "--dump wants MS:FILE"},
                      BadArgs{{"--events"}, "--events needs a value"},
                      // Beyond sane bounds: these used to hang or overflow.
                      BadArgs{{"--headless", "--run-for", "9223372036854775807"},
                              "--run-for wants milliseconds, not '9223372036854775807' (0 to 86400000)"},
                      BadArgs{{"--headless", "--run-for", "86400001"}, "--run-for wants"},
                      BadArgs{{"--headless", "--screenshot", "86400001:a.png"}, "--screenshot wants MS:FILE"},
                      BadArgs{{"--wallclock", "9223372036854775807"}, "--wallclock wants"},
                      BadArgs{{"--wallclock", "-1"}, "--wallclock wants"},
                      BadArgs{{"--headless", "--data-dir", ""}, "--data-dir wants a folder"},
                      BadArgs{{"--headless", "--input", ""}, "--input wants a file"},
                      // The window has no use for the driver's flags.
                      BadArgs{{"--dump", "5:a.json"}, "--dump belongs to the headless driver"},
                      BadArgs{{"--input", "in.txt", "--run-for", "5"}, "--input belongs to the headless driver"},
                      BadArgs{{"--events", "e.txt"}, "--events belongs to the headless driver"},
                      BadArgs{{"--headless", "--fullscreen"}, "--fullscreen is for the window"},
                      BadArgs{{"--headless", "--dump-on-signal", "d.json"}, "--dump-on-signal is for the window"}));

// Takes the window's flags with the largest run length that is accepted. Without --headless the
// options stay in window mode.
TEST(LaunchOptions, TheWindowTakesItsOwnFlagsAndHelpWinsOverErrors) {
  eng::LaunchOptions o;
  std::string error;
  ASSERT_TRUE(eng::parseLaunchOptions({"--fullscreen", "--size", "1280x720", "--run-for", "86400000", "--wallclock",
                                       "253402300799", "--data-dir", "d", "--start-scene", "menu"},
                                      o, error))
      << error;
  EXPECT_TRUE(o.fullscreen);
  EXPECT_FALSE(o.headless);
  EXPECT_EQ(o.width, 1280);
  EXPECT_EQ(o.runFor, 86400000);
  eng::LaunchOptions h;
  // Without --headless, --dump alone is an error, as a row above shows. The --help that comes
  // after it still makes the parse succeed, so help must be settled before the flags are checked
  // against each other.
  ASSERT_TRUE(eng::parseLaunchOptions({"--dump", "5:a.json", "--help"}, h, error)) << error;
  EXPECT_TRUE(h.help);
}

// Gives each value its own recognisable content, so that two options stored in each other's field
// would be noticed.
TEST(LaunchOptions, ReadEveryArgument) {
  eng::LaunchOptions o;
  std::string error;
  ASSERT_TRUE(eng::parseLaunchOptions(
      {"--headless",    "--run-for", "5000",       "--data-dir", "d",         "--wallclock", "7",
       "--start-scene", "menu",      "--input",    "in.txt",     "--size",    "1136x640",    "--screenshot",
       "100:a.png",     "--dump",    "200:b.json", "--dump",     "50:c.json", "--events",    "ev.txt"},
      o, error))
      << error;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.runFor, 5000);
  EXPECT_EQ(o.dataDir, "d");
  EXPECT_EQ(o.wallclock, 7);
  EXPECT_EQ(o.startScene, "menu");
  EXPECT_EQ(o.inputFile, "in.txt");
  EXPECT_EQ(o.width, 1136);
  EXPECT_EQ(o.height, 640);
  EXPECT_EQ(o.screenshots, (std::vector<std::pair<eng::Ms, std::string>>{{100, "a.png"}}));
  // A repeated --dump adds to the list, and the list keeps the order of the command line: 200
  // stays ahead of 50. Whoever takes the dumps cannot count on them being sorted by time.
  EXPECT_EQ(o.dumps, (std::vector<std::pair<eng::Ms, std::string>>{{200, "b.json"}, {50, "c.json"}}));
  EXPECT_EQ(o.eventsFile, "ev.txt");
}

// The comment line and the blank line give no events, so three remain. They are sorted by time,
// which moves the 900 ms key from first to last, while the two touches at 100 ms keep the order
// they were written in. Without that, an Ended could overtake its Began.
TEST(InputScript, ReadsTouchesAndKeysInTimeOrder) {
  std::vector<eng::InputEvent> script;
  std::string error;
  ASSERT_TRUE(
      eng::parseInputScript("# a comment\n\n900 key back up\n100 touch began 430.5 300 2  # finger 2\n"
                            "100 touch ended 1 2\n",
                            script, error))
      << error;
  ASSERT_EQ(script.size(), 3u);
  EXPECT_EQ(script[0].time, 100);
  EXPECT_EQ(script[0].touchPhase, eng::TouchPhase::Began);
  EXPECT_EQ(script[0].touchId, 2);
  EXPECT_DOUBLE_EQ(script[0].x, 430.5);
  EXPECT_EQ(script[1].touchPhase, eng::TouchPhase::Ended);
  // The second touch line has only X and Y, and a touch without an id is finger 0.
  EXPECT_EQ(script[1].touchId, 0);
  EXPECT_TRUE(script[2].isKey);
  EXPECT_EQ(script[2].key, "back");
  EXPECT_EQ(script[2].keyPhase, eng::KeyPhase::Up);
}

// Typed text as the window's text events bring it, and as a replay keeps it.
TEST(InputScript, CarriesTypedTextWithItsSpacesAndSignsEscaped) {
  // A space separates words, a # starts a comment and a newline ends the line, so typed text
  // carries them as % and two hex digits. The % itself needs the same: "%25%23" reads as "%#".
  // Escapes stand for bytes, so one UTF-8 letter can take two of them, and hex digits may be in
  // either case.
  const std::pair<const char*, std::string> cases[] = {
      {"Ann", "Ann"}, {"Ann%20B.", "Ann B."}, {"%25%23", "%#"}, {"%C3%AB", "\xC3\xAB"}, {"a%0a", "a\n"},
  };
  for (const auto& [written, typed] : cases) {
    std::vector<eng::InputEvent> script;
    std::string error;
    // The comment after the text must be cut off without leaving its spaces in the typed text.
    ASSERT_TRUE(eng::parseInputScript(std::string("100 text ") + written + "  # typed\n", script, error)) << error;
    ASSERT_EQ(script.size(), 1u);
    EXPECT_TRUE(script[0].isText);
    EXPECT_EQ(script[0].text, typed) << written;
    // Written back as a replay writes it, the line reads as the same text.
    std::vector<eng::InputEvent> again;
    // Sends the parsed event through scriptLine and the parser once more. The written form may
    // differ from the original, for example in the case of its hex digits; only the text has to
    // survive.
    ASSERT_TRUE(eng::parseInputScript(eng::scriptLine(100, script[0]), again, error)) << error;
    EXPECT_EQ(again.at(0).text, typed);
  }
  // In turn: no text at all, an escape cut short after one digit, an escape with letters that are
  // not hex, and a lone % at the end.
  for (const char* bad : {"1 text", "1 text %2", "1 text %zz", "1 text %00%"}) {
    std::vector<eng::InputEvent> script;
    std::string error;
    EXPECT_FALSE(eng::parseInputScript(bad, script, error)) << bad;
    EXPECT_NE(error.find("text wants the typed text"), std::string::npos) << error;
  }
}

TEST(InputScript, RefusesBadLinesByNumber) {
  const std::pair<const char*, const char*> cases[] = {
      {"10 touch began 1 1\nsoon key back up\n", "input line 2: 'soon' is not a time in ms"},
      {"10\n", "input line 1: missing 'touch' or 'key'"},
      {"10 touch pressed 1 1\n", "touch phase must be"},
      {"10 touch began 1\n", "touch wants X Y"},
      {"10 key back\n", "key wants NAME down|up"},
      {"10 key back sideways\n", "key phase must be down or up"},
      {"10 swipe\n", "unknown event 'swipe'"},
      {"10 touch began 1 1 2 3\n", "input line 1: unexpected '3' at the end"},
      {"10 key back up now\n", "unexpected 'now' at the end"},
      {"10 touch began 1 1 -1\n", "touch id must be a whole number from 0 to 255, not '-1'"},
      {"10 touch began 1 1 256\n", "touch id must be"},
      {"10 touch began 1 1 1.5\n", "touch id must be"},
      {"10 touch began 1e9 1\n", "touch wants X Y"},
  };
  for (const auto& [text, says] : cases) {
    std::vector<eng::InputEvent> script;
    std::string error;
    EXPECT_FALSE(eng::parseInputScript(text, script, error)) << text;
    EXPECT_NE(error.find(says), std::string::npos) << error;
  }
}

// The headless driver run in this process, on a small scene of the test's own.
class Driver : public ::testing::Test {
protected:
  // Empties the folder before the test and not after it, so the outputs of a failed run stay for a
  // look, and nothing left by an earlier process with the same id can pass for a new result.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // One folder per process: builds of other checkouts run the same tests at the same time.
    dir = fs::temp_directory_path() / "tg-engine-tests" / "driver" / (info->name() + ("-" + std::to_string(getpid())));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }

  // A scene with one touchable square, one moving object and a key listener, enough to see input,
  // dumps and events at work. What it hears goes to the fixture's list, because the tests read it
  // after the run has returned.
  struct Probe : eng::SceneModule {
    Probe(Driver& t, eng::Scene& s) : t(t) {
      auto& engine = s.engine();
      // Centred on (240, 160), the square reaches from 190 to 290 across and from 110 to 210 down,
      // so a touch moved to (250, 160) is still on it.
      auto pad = s.rect({100, 100}, {});
      pad->x = 240;
      pad->y = 160;
      pad->onTouch = [this, &engine](const eng::TouchEvent& e) {
        // Indexed by the phase's number, so the words must stay in the order of eng::TouchPhase.
        static const char* kPhase[] = {"began", "moved", "ended", "cancelled"};
        this->t.heard.push_back(std::to_string(engine.clock.now()) + " touch " + kPhase[int(e.phase)]);
        ++touches;
        return true;
      };
      auto mover = s.rect({10, 10}, {});
      mover->name = "mover";
      // Moves from 0 to 100 in one second at an even pace, which puts it at x = 50 in the dump
      // taken at 500 ms.
      s.tween(mover, {.time = 1000, .x = 100});
      s.rect({10, 10}, {});  // unnamed: not in the dump
      engine.input.addKeyListener([this, &engine](const eng::KeyEvent& e) {
        this->t.heard.push_back(std::to_string(engine.clock.now()) + " key " + e.name);
        // Leaves "back" unhandled, so that its release ends the application; other keys count as
        // handled.
        return e.name != "back";
      });
    }
    void publish(eng::StateDump& d) const override {
      d.set("touches", touches);
      // The quotes make the dump show that strings are escaped for JSON.
      d.set("label", "say \"hi\"");
    }
    Driver& t;
    int touches = 0;
  };

  // Runs the driver once and returns its exit status. The script goes to input.txt in the test's
  // folder, so a test that passes one must also name path("input.txt") after --input. An empty
  // script writes nothing, and a file left by an earlier run in the same test stays as it is.
  int run(const Strings& args, const std::string& script = "") {
    // The stream is a temporary that closes at the end of this statement, so the whole script is
    // on disk before the driver opens it.
    if (!script.empty()) std::ofstream(dir / "input.txt") << script;
    eng::LaunchOptions options;
    std::string error;
    EXPECT_TRUE(eng::parseLaunchOptions(args, options, error)) << error;
    return eng::runHeadless(options, [this](eng::Engine& engine, const eng::LaunchOptions& o) {
      engine.scenes.add("probe", [this](eng::Scene& s) { return std::make_unique<Probe>(*this, s); });
      // A start scene from the command line is left to the driver; going to "probe" here as well
      // would get in the way of the test that asks for an unknown scene.
      if (o.startScene.empty()) engine.scenes.go("probe");
    });
  }
  std::string path(const std::string& file) const { return (dir / file).string(); }

  fs::path dir;
  Strings heard;
};

// Frames near these times fall at 100, 133 and 166 ms. The touch at 100 and the key at 1000 (frame
// 30) land exactly on a frame; the touches at 110 and 150 wait for the next one and are heard at
// 133 and 166.
TEST_F(Driver, DeliversTheInputScriptOnTheFirstFrameAtOrAfterEachTime) {
  ASSERT_EQ(run({"--headless", "--run-for", "2000", "--input", path("input.txt")},
                "100 touch began 240 160\n110 touch moved 250 160\n150 touch ended 250 160\n1000 key menu down\n"),
            0);
  EXPECT_EQ(heard, (Strings{"100 touch began", "133 touch moved", "166 touch ended", "1000 key menu"}));
}

// Dumps are asked for out of order and without --run-for, and the run still lasts until the latest
// of them, at 500 ms. Only the mover has a name, so it is the only object listed. The stage is 480
// x 320 units on 960 x 640 pixels, two pixels to a unit.
TEST_F(Driver, DumpsTheCurrentScenesNamedObjectsAndState) {
  ASSERT_EQ(run({"--headless", "--input", path("input.txt"), "--dump", "500:" + path("a.json"), "--dump",
                 "50:" + path("b.json"), "--dump", "0:" + path("c.json")},
                "100 touch began 240 160\n"),
            0);
  EXPECT_EQ(readFile(dir / "a.json"),
            "{\"time\": 500, \"scene\": \"probe\", \"stage\": {\"L\": 0, \"T\": 0, \"R\": 480, \"B\": 320, "
            "\"pixelWidth\": 960, \"pixelHeight\": 640}, \"objects\": {\"mover\": {\"x\": 50, \"y\": 0, \"alpha\": 1, "
            "\"xScale\": 1, \"yScale\": 1, \"rotation\": 0}}, \"state\": {\"touches\": 1, \"label\": \"say "
            "\\\"hi\\\"\"}}\n");
  EXPECT_NE(readFile(dir / "b.json").find("{\"time\": 66, "), std::string::npos)
      << "a dump between frames is taken after the next one";
  EXPECT_NE(readFile(dir / "c.json").find("{\"time\": 0, "), std::string::npos);
}

// The unhandled back key ends the run at 2000 ms although --run-for allows 5000. The dump due at
// 4000 is not lost: it is taken at the end and carries the time 2000.
TEST_F(Driver, EventsAndDumpsEndWithTheApplication) {
  ASSERT_EQ(run({"--headless", "--run-for", "5000", "--input", path("input.txt"), "--events", path("events.txt"),
                 "--dump", "4000:" + path("late.json")},
                "2000 key back up\n"),
            0);
  EXPECT_EQ(readLines(dir / "events.txt"), (Strings{"0 scene probe", "2000 exit"}));
  EXPECT_NE(readFile(dir / "late.json").find("{\"time\": 2000, "), std::string::npos);
}

// A PNG starts with an 8-byte signature, then the 4-byte length and 4-byte name of its header
// chunk, so the width begins at byte 16 and the height at byte 20. Both are big-endian: 0x1e0 is
// 480 and 0x140 is 320.
TEST_F(Driver, WritesScreenshotsAsPng) {
  ASSERT_EQ(run({"--headless", "--size", "480x320", "--screenshot", "100:" + path("shot.png")}), 0);
  const std::string png = readFile(dir / "shot.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // The length is given because the bytes contain zeros, at which a plain C string would end.
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x01\xe0\0\0\x01\x40", 8)) << "480 x 320 pixels";
}

TEST_F(Driver, RefusesWhatItCannotRunWithStatusTwo) {
  EXPECT_EQ(run({"--headless", "--input", path("missing.txt")}), 2);
  EXPECT_EQ(run({"--headless", "--input", path("input.txt")}, "100 touch began\n"), 2);
  EXPECT_EQ(run({"--headless", "--start-scene", "nowhere"}), 2);
  // On Linux a folder can be opened for reading and fails only when it is read, so a successful
  // open is not enough to accept a script.
  EXPECT_EQ(run({"--headless", "--input", dir.string()}), 2) << "a folder is not a script";
  // Outputs that cannot be made are refused before the run, not after it.
  fs::create_directories(dir / "a-folder");
  EXPECT_EQ(run({"--headless", "--dump", "100:" + path("a-folder")}), 2);
  EXPECT_EQ(run({"--headless", "--screenshot", "100:" + path("no/such/folder/shot.png")}), 2);
  EXPECT_EQ(run({"--headless", "--events", path("no-folder/events.txt")}), 2);
  EXPECT_TRUE(heard.empty());
  // The refusal must not have made the missing parent folders on its way.
  EXPECT_FALSE(fs::exists(dir / "no"));
}

TEST_F(Driver, AWriteThatFailsAtTheEndIsStatusOne) {
  // A disk that fills up during the run: a small tmpfs, filled once the outputs were checked.
  const fs::path disk = dir / "disk";
  fs::create_directories(disk);
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=16k") != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  std::ofstream filler(disk / "filler", std::ios::binary);
  // Flushes after each block, so that a full disk is noticed at once and not hidden in the
  // stream's buffer. The loop ends at the first write or flush that fails.
  for (const std::string block(1024, 'x'); filler.write(block.data(), block.size()); filler.flush()) {
  }
  // Status 1 and not 2: the output passed the check before the run and failed when its content was
  // written.
  EXPECT_EQ(run({"--headless", "--run-for", "200", "--dump", "100:" + (disk / "a.json").string()}), 1);
  EXPECT_EQ(run({"--headless", "--run-for", "200", "--screenshot", "100:" + (disk / "a.png").string()}), 1);
  EXPECT_EQ(run({"--headless", "--run-for", "200", "--events", (disk / "events.txt").string()}), 1);
  // The filler stream is still open here, and an ordinary unmount would find the disk busy.
  // Detaching takes it out of the folder now and lets it go once the last file is closed.
  umount2(disk.c_str(), MNT_DETACH);
}

// Outputs are files: a device or a FIFO of that name is refused before the
// run and left as it was, whichever output names it.
TEST_F(Driver, AnOutputThatIsNotARegularFileIsRefusedWithStatusTwo) {
  // Opening a FIFO for writing blocks until someone reads from it, and nobody does here. A driver
  // that opened it before looking at its type would hang this test instead of failing it.
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0644), 0);
  // Making a device node needs rights that a test run may lack, so the result is kept and not
  // asserted. Without the node the loop passes over "null" and the FIFO is still checked.
  const bool device = mknod(path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  for (const char* name : {"fifo", "null"}) {
    if (std::string(name) == "null" && !device) continue;
    for (const char* option : {"--dump", "--screenshot", "--events", "--record"}) {
      // These two options take MS:FILE and need a time in front of the path; the other two take
      // the bare path.
      const bool timed = std::string(option) == "--dump" || std::string(option) == "--screenshot";
      EXPECT_EQ(run({"--headless", "--run-for", "200", option, (timed ? "100:" : "") + path(name)}), 2)
          << option << " " << name;
    }
  }
  EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
  if (device) EXPECT_TRUE(fs::is_character_file(dir / "null"));
  if (!device) GTEST_SKIP() << "the FIFO was refused; making a device node needs root";
}

// The game's own binary, for what only the command line shows: the exit
// status and the message on standard error.
TEST(Binary, ArgumentErrorsExitWithStatusTwoAndSayWhy) {
  const std::pair<const char*, const char*> cases[] = {
      {"--headless --run-for soon", "tunnel-gunner: --run-for wants milliseconds, not 'soon'"},
      {"--frobnicate", "tunnel-gunner: unknown argument '--frobnicate'"},
      {"--headless --dump 100", "tunnel-gunner: --dump wants MS:FILE, not '100'"},
      {"--headless --replay r.replay --input in.txt", "--input does not go with --replay"},
      {"--headless --replay r.replay --start-scene menu", "--start-scene does not go with --replay"},
  };
  for (const auto& [args, says] : cases) {
    // The order of the redirections matters: standard error is first pointed at the pipe, then
    // standard output is thrown away. The other way round, both would be thrown away and err would
    // stay empty.
    const std::string command = std::string(TG_BINARY) + " " + args + " 2>&1 >/dev/null";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string err;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) err += buf;
    const int status = pclose(p);
    // The exit status means something only for a process that ended by itself, so a crash stops
    // the test here.
    ASSERT_TRUE(WIFEXITED(status)) << args;
    EXPECT_EQ(WEXITSTATUS(status), 2) << args;
    EXPECT_NE(err.find(says), std::string::npos) << err;
  }
}

// The result of one shell command. A status of -1 means the command could not be started.
struct Ran {
  int status = -1;
  std::string out;
};

// Runs a shell command line, keeping what it printed on the stream it names.
Ran shell(const std::string& command) {
  Ran r;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p)) r.out += buf;
  const int status = pclose(p);
  // A death by signal becomes 128 plus the signal's number, as shells report it, so it cannot be
  // taken for one of the game's own statuses 0, 1 and 2.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

TEST(Binary, HelpListsEveryOptionOnStandardOutput) {
  const Ran help = shell(std::string(TG_BINARY) + " --help 2>/dev/null");
  EXPECT_EQ(help.status, 0);
  for (const char* option :
       {"--help", "--version", "--fullscreen", "--size", "--data-dir", "--run-for", "--wallclock", "--start-scene",
        "--dump-on-signal", "--headless", "--input", "--screenshot", "--dump", "--events"}) {
    // The spaces around the name make it match as a whole option: without the last one, "--dump"
    // would also be found in "--dump-on-signal".
    EXPECT_NE(help.out.find(std::string("  ") + option + " "), std::string::npos) << option;
  }
  const Ran version = shell(std::string(TG_BINARY) + " --version 2>/dev/null");
  EXPECT_EQ(version.status, 0);
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // output begins with the name.
  EXPECT_EQ(version.out.rfind("tunnel-gunner ", 0), 0u) << version.out;
}

// The art is found beside the program: a copy of it in a folder without any
// says so in one place and stops, in the window and headless alike.
TEST(Binary, AMissingAssetsFolderIsOneClearMessageAndStatusOne) {
  const fs::path dir = fs::temp_directory_path() / "tg-engine-tests" / ("no-assets-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(TG_BINARY, dir / "tunnel-gunner");
  // --run-for limits the window's run too, so the test would end even if the window did open.
  for (const char* mode : {"--headless --run-for 100", "--run-for 100"}) {
    const Ran r = shell((dir / "tunnel-gunner").string() + " " + mode + " --data-dir " + (dir / "data").string() +
                        " 2>&1 >/dev/null");
    EXPECT_EQ(r.status, 1) << mode;
    EXPECT_NE(r.out.find((dir / "assets").string() + " is not there"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("cmake --build build"), std::string::npos) << r.out;
    // Two newlines: the message takes two lines, and nothing else may be printed around it.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2) << r.out;
  }
  fs::remove_all(dir);
}

// A file-size limit makes writes fail; the game reports them instead of dying of SIGXFSZ.
TEST(Binary, AFileSizeLimitIsAFailedWriteNotADeath) {
  const fs::path dir = fs::temp_directory_path() / "tg-engine-tests" / ("file-size-limit-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The limit is set in the child shell and does not touch this process. exec then puts the game
  // in the shell's place, so a fatal signal would reach shell() directly. The limit holds for
  // regular files and not for pipes, so the error message still gets through.
  const Ran r = shell("ulimit -f 0; exec " + std::string(TG_BINARY) + " --headless --run-for 200 --data-dir " +
                      dir.string() + " --dump 100:" + (dir / "state.json").string() + " 2>&1 >/dev/null");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("cannot write " + (dir / "state.json").string()), std::string::npos) << r.out;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace enginetest
