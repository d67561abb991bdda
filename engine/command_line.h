#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clock.h"

namespace eng {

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
  std::string recordFile;      // the round's replay goes here
  std::string replayFile;      // plays this replay instead of the game
  std::string boardUrl;        // the world board the rounds are sent to (none: offline)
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

}  // namespace eng
