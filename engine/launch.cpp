#include "launch.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "assets.h"

namespace eng {

namespace {

template <typename T>
bool number(const std::string& s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// The browser build's standard library has no from_chars for floating point.
bool number(const std::string& s, double& out) {
  if (s.empty() || std::isspace(static_cast<unsigned char>(s[0]))) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size();
}

bool timedFile(const std::string& arg, std::pair<Ms, std::string>& out) {
  auto colon = arg.find(':');
  if (colon == std::string::npos || colon + 1 >= arg.size()) return false;
  Ms ms = 0;
  if (!number(arg.substr(0, colon), ms) || ms < 0 || ms > kLongestRun) return false;
  out = {ms, arg.substr(colon + 1)};
  return true;
}

// Script touches: ids are fingers, positions lie within sight of the stage.
constexpr int kMostTouchId = 255;
constexpr double kFarthest = 100000;

const char* kUsage =
    "usage: tunnel-gunner [OPTION]...\n"
    "Plays Tunnel Gunner in a window, or without one for tests and tools (--headless).\n"
    "\n"
    "  --help                   print this help and exit\n"
    "  --version                print the version and exit\n"
    "  --fullscreen             start the window in desktop fullscreen\n"
    "  --size WxH               window (or headless picture) size in pixels, 16 to 8192 (default 960x640)\n"
    "  --data-dir DIR           keep the save file in DIR instead of the player's own folder\n"
    "  --run-for MS             end after MS milliseconds of game time (at most a day)\n"
    "  --wallclock SECONDS      start the game's wall clock at SECONDS since 1970 (seeds the monsters)\n"
    "  --start-scene NAME       enter the scene NAME at once instead of the poster's routing\n"
    "  --dump-on-signal FILE.json  the window writes the current scene's state to FILE on SIGUSR1\n"
    "\n"
    "Headless driver only (with --headless):\n"
    "  --headless               run without a window on a virtual clock, as fast as it goes\n"
    "  --input FILE             deliver the touches and keys scripted in FILE\n"
    "                           (lines like \"4500 touch began 430 300 [ID]\", \"9000 key back up\")\n"
    "  --screenshot MS:FILE.png save the picture at game time MS (repeatable)\n"
    "  --dump MS:FILE.json      save the current scene's state at game time MS (repeatable)\n"
    "  --events FILE            write the log of scene changes, sounds and service calls at the end\n"
    "\n"
    "Exit status: 0 when all went well, 1 when the game could not start or a file could not be\n"
    "written, 2 when the command line was refused.\n";

#ifndef TG_VERSION
#define TG_VERSION "unknown"
#endif

}  // namespace

const char* launchUsage() { return kUsage; }

bool parseLaunchOptions(const std::vector<std::string>& args, LaunchOptions& out, std::string& error) {
  std::vector<std::string> driverOnly;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      out.headless = true;
    } else if (a == "--fullscreen") {
      out.fullscreen = true;
    } else if (a == "--run-for") {
      Ms ms = 0;
      if (!value(v)) return false;
      if (!number(v, ms) || ms < 0 || ms > kLongestRun) {
        return error = "--run-for wants milliseconds, not '" + v + "' (0 to " + std::to_string(kLongestRun) + ")",
               false;
      }
      out.runFor = ms;
    } else if (a == "--data-dir") {
      if (!value(out.dataDir)) return false;
      if (out.dataDir.empty()) return error = "--data-dir wants a folder, not an empty name", false;
    } else if (a == "--wallclock") {
      long long s = 0;
      if (!value(v)) return false;
      if (!number(v, s) || s < 0 || s > kLatestWallclock) {
        return error =
                   "--wallclock wants whole seconds, not '" + v + "' (0 to " + std::to_string(kLatestWallclock) + ")",
               false;
      }
      out.wallclock = s;
    } else if (a == "--start-scene") {
      if (!value(out.startScene)) return false;
    } else if (a == "--input") {
      if (!value(out.inputFile)) return false;
      if (out.inputFile.empty()) return error = "--input wants a file, not an empty name", false;
      driverOnly.push_back(a);
    } else if (a == "--size") {
      if (!value(v)) return false;
      auto x = v.find('x');
      int w = 0, h = 0;
      if (x == std::string::npos || !number(v.substr(0, x), w) || !number(v.substr(x + 1), h) || w < 16 || h < 16 ||
          w > 8192 || h > 8192) {
        return error = "--size wants WIDTHxHEIGHT in pixels (16 to 8192), not '" + v + "'", false;
      }
      out.width = w;
      out.height = h;
    } else if (a == "--screenshot" || a == "--dump") {
      std::pair<Ms, std::string> shot;
      if (!value(v)) return false;
      if (!timedFile(v, shot)) {
        return error = a + " wants MS:FILE, not '" + v + "' (MS from 0 to " + std::to_string(kLongestRun) + ")", false;
      }
      (a == "--screenshot" ? out.screenshots : out.dumps).push_back(shot);
      driverOnly.push_back(a);
    } else if (a == "--dump-on-signal") {
      if (!value(out.signalDumpFile)) return false;
    } else if (a == "--events") {
      if (!value(out.eventsFile)) return false;
      if (out.eventsFile.empty()) return error = "--events wants a file, not an empty name", false;
      driverOnly.push_back(a);
    } else if (a == "--help" || a == "-h") {
      out.help = true;
    } else if (a == "--version") {
      out.version = true;
    } else {
      return error = "unknown argument '" + a + "' (--help lists the options)", false;
    }
  }
  if (out.help || out.version) return true;
  if (!out.headless && !driverOnly.empty()) {
    return error =
               driverOnly.front() + " belongs to the headless driver: add --headless, or leave it out for the window",
           false;
  }
  if (out.headless && out.fullscreen) return error = "--fullscreen is for the window, not with --headless", false;
  if (out.headless && !out.signalDumpFile.empty()) {
    return error = "--dump-on-signal is for the window; the headless driver has --dump MS:FILE", false;
  }
  return true;
}

bool parseInputScript(const std::string& text, std::vector<ScriptedInput>& out, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) {
    ++n;
    auto hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream in(line);
    std::string ms, kind;
    if (!(in >> ms)) continue;
    ScriptedInput ev;
    auto bad = [&](const std::string& why) {
      error = "input line " + std::to_string(n) + ": " + why;
      return false;
    };
    if (!number(ms, ev.time) || ev.time < 0) return bad("'" + ms + "' is not a time in ms");
    if (!(in >> kind)) return bad("missing 'touch' or 'key'");
    if (kind == "touch") {
      std::string phase;
      in >> phase;
      if (phase == "began")
        ev.touchPhase = TouchPhase::Began;
      else if (phase == "moved")
        ev.touchPhase = TouchPhase::Moved;
      else if (phase == "ended")
        ev.touchPhase = TouchPhase::Ended;
      else if (phase == "cancelled")
        ev.touchPhase = TouchPhase::Cancelled;
      else
        return bad("touch phase must be began, moved, ended or cancelled");
      if (!(in >> ev.x >> ev.y) || std::abs(ev.x) > kFarthest || std::abs(ev.y) > kFarthest) {
        return bad("touch wants X Y in content units");
      }
      std::string id;
      if (in >> id && (!number(id, ev.touchId) || ev.touchId < 0 || ev.touchId > kMostTouchId)) {
        return bad("touch id must be a whole number from 0 to " + std::to_string(kMostTouchId) + ", not '" + id + "'");
      }
    } else if (kind == "key") {
      std::string phase;
      if (!(in >> ev.key >> phase)) return bad("key wants NAME down|up");
      if (phase == "down")
        ev.keyPhase = KeyPhase::Down;
      else if (phase == "up")
        ev.keyPhase = KeyPhase::Up;
      else
        return bad("key phase must be down or up");
      ev.isKey = true;
    } else if (kind == "resize") {
      int w = 0, h = 0;
      if (!(in >> w >> h) || w < 16 || h < 16 || w > 8192 || h > 8192) return bad("resize wants W H in pixels");
      ev.isResize = true;
      ev.x = w;
      ev.y = h;
    } else if (kind == "pad") {
      std::string value;
      if (!(in >> ev.key >> value)) return bad("pad wants CONTROL down|up|VALUE");
      ev.isPad = true;
      ev.padValue = value == "down" ? 1 : 0;
      if (value != "down" && value != "up" && !(number(value, ev.padValue) && std::abs(ev.padValue) <= 1)) {
        return bad("pad value must be down, up or a number from -1 to 1");
      }
    } else {
      return bad("unknown event '" + kind + "'");
    }
    if (std::string extra; in >> extra) return bad("unexpected '" + extra + "' at the end");
    out.push_back(ev);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const ScriptedInput& a, const ScriptedInput& b) { return a.time < b.time; });
  return true;
}

int launch(int argc, char** argv, const Boot& boot) {
  std::vector<std::string> args(argv + 1, argv + argc);
  LaunchOptions options;
  std::string error;
  if (!parseLaunchOptions(args, options, error)) {
    std::fprintf(stderr, "tunnel-gunner: %s\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(kUsage, stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  }
  if (options.version) {
    std::printf("tunnel-gunner %s\n", TG_VERSION);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  }
  // A file-size limit makes a write fail, which the game reports, instead of killing it.
  std::signal(SIGXFSZ, SIG_IGN);
  if (const std::string why = missingAssets(Assets::besideExecutable()); !why.empty()) {
    std::fputs(why.c_str(), stderr);
    return 1;
  }
  return options.headless ? runHeadless(options, boot) : runWindow(options, boot);
}

std::string missingAssets(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_directory(dir, ec) && !fs::is_empty(dir, ec) && !ec) return "";
  return "tunnel-gunner: the game's art and sounds are missing: " + dir +
         " is not there or is empty.\n"
         "Build them with the game:  cmake -S . -B build -G Ninja && cmake --build build  (they go to build/assets)\n";
}

}  // namespace eng
