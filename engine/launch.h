#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clock.h"
#include "input.h"

namespace eng {

class Engine;

// What the command line asks for. Without --headless the game opens a window.
struct LaunchOptions {
  bool help = false;     // --help: print the options and stop
  bool version = false;  // --version: print the version and stop
  bool headless = false;
  bool fullscreen = false;  // the window starts in desktop fullscreen
  std::optional<Ms> runFor;
  std::string dataDir;
  std::optional<long long> wallclock;
  std::string startScene;
  std::string inputFile;
  int width = 960, height = 640;
  std::vector<std::pair<Ms, std::string>> screenshots;
  std::vector<std::pair<Ms, std::string>> dumps;
  std::string eventsFile;
  std::string signalDumpFile;  // the window writes a dump here on SIGUSR1
};

// Parses the arguments after the program name; on failure returns false and
// says why in `error`.
bool parseLaunchOptions(const std::vector<std::string>& args, LaunchOptions& out, std::string& error);

// The --help text: every option of the window and of the headless driver.
const char* launchUsage();
// The longest run, and the latest screenshot or dump, the driver accepts: a day.
inline constexpr Ms kLongestRun = 24LL * 60 * 60 * 1000;
// The latest --wallclock accepted: the last second of the year 9999.
inline constexpr long long kLatestWallclock = 253402300799LL;

// One line of an input script: "4500 touch began 430 300", "9000 key back up",
// "5000 key space down", "6000 pad a down", "6100 pad leftx -0.8", and the
// screen changing shape as a window resized: "7000 resize 1280 400".
struct ScriptedInput {
  Ms time = 0;
  bool isKey = false;
  bool isPad = false;  // a controller's control, named in `key`, at `padValue`
  double padValue = 0;
  bool isResize = false;  // the screen becomes `x` by `y` pixels
  TouchPhase touchPhase = TouchPhase::Began;
  int touchId = 0;
  double x = 0, y = 0;
  std::string key;
  KeyPhase keyPhase = KeyPhase::Down;
};
bool parseInputScript(const std::string& text, std::vector<ScriptedInput>& out, std::string& error);

// Starts the game the options describe. `boot` registers the scenes and runs
// the start-up; `startScene` (from --start-scene) is then entered at time 0 in
// place of the start-up's own routing, when the game supports that.
using Boot = std::function<void(Engine&, const LaunchOptions&)>;
int launch(int argc, char** argv, const Boot& boot);

// Why the asset folder `dir` cannot be played from (absent or empty), as the
// lines to print, or empty when it is there.
std::string missingAssets(const std::string& dir);

// The backends.
int runHeadless(const LaunchOptions& options, const Boot& boot);
int runWindow(const LaunchOptions& options, const Boot& boot);

// The headless driver's dump of the current scene, as JSON.
std::string dumpJson(Engine& engine);

}  // namespace eng
