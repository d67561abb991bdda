#include "launch.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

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
  if (!number(arg.substr(0, colon), ms) || ms < 0) return false;
  out = {ms, arg.substr(colon + 1)};
  return true;
}

const char* kUsage =
    "usage: tunnel-gunner [--headless] [--fullscreen] [--run-for MS] [--data-dir DIR] [--wallclock SECONDS]\n"
    "                     [--start-scene NAME] [--input FILE] [--size WxH]\n"
    "                     [--screenshot MS:FILE.png]... [--dump MS:FILE.json]... [--events FILE]\n"
    "                     [--dump-on-signal FILE.json] [--record FILE] [--replay FILE]";

}  // namespace

bool parseLaunchOptions(const std::vector<std::string>& args, LaunchOptions& out, std::string& error) {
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
      if (!number(v, ms) || ms < 0) return error = "--run-for wants milliseconds, not '" + v + "'", false;
      out.runFor = ms;
    } else if (a == "--data-dir") {
      if (!value(out.dataDir)) return false;
    } else if (a == "--wallclock") {
      long long s = 0;
      if (!value(v)) return false;
      if (!number(v, s) || s < 0) return error = "--wallclock wants whole seconds, not '" + v + "'", false;
      out.wallclock = s;
    } else if (a == "--start-scene") {
      if (!value(out.startScene)) return false;
    } else if (a == "--input") {
      if (!value(out.inputFile)) return false;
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
      if (!timedFile(v, shot)) return error = a + " wants MS:FILE, not '" + v + "'", false;
      (a == "--screenshot" ? out.screenshots : out.dumps).push_back(shot);
    } else if (a == "--dump-on-signal") {
      if (!value(out.signalDumpFile)) return false;
    } else if (a == "--record") {
      if (!value(out.recordFile)) return false;
    } else if (a == "--replay") {
      if (!value(out.replayFile)) return false;
    } else if (a == "--events") {
      if (!value(out.eventsFile)) return false;
    } else if (a == "--help" || a == "-h") {
      return error = kUsage, false;
    } else {
      return error = "unknown argument '" + a + "'\n" + kUsage, false;
    }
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
      if (!(in >> ev.x >> ev.y)) return bad("touch wants X Y in content units");
      int id = 0;
      if (in >> id) ev.touchId = id;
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
    } else if (kind == "release") {
      ev.isRelease = true;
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
  if (!options.replayFile.empty()) {
    return options.headless ? runReplayHeadless(options, boot) : runReplayWindow(options, boot);
  }
  return options.headless ? runHeadless(options, boot) : runWindow(options, boot);
}

}  // namespace eng
