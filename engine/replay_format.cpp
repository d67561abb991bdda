/*
 * Turns a recorded round into lines of text and back. Writing runs straight through the header
 * records, the stored input lines, the end and the outcome. Reading takes the same sections with a
 * state that only moves forward, filling a local Replay that reaches the caller once the outcome
 * has been read and nothing but blank lines follows. Numbers with fractions are written so that
 * they read back equal.
 */
#include "replay_format.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "command_line.h"

namespace eng {

#ifndef TG_VERSION
#define TG_VERSION "0"
#endif
const char* const kGameVersion = TG_VERSION;

namespace {

constexpr const char* kMagic = "tunnel-gunner replay 1";

// The shortest text that reads back as the same number.
std::string exact(double v) {
  // 0.5 fails as "0" and is returned as "0.5". A value too long for the buffer or too small for 17
  // decimals, such as 1e300 or 1e-30, matches nowhere in the loop and takes the %.17g form, whose
  // 17 significant digits restore a double.
  char buf[64];
  for (int decimals = 0; decimals <= 17; ++decimals) {
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    if (std::strtod(buf, nullptr) == v) return buf;
  }
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

const char* touchPhaseName(TouchPhase p) {
  switch (p) {
    case TouchPhase::Began:
      return "began";
    case TouchPhase::Moved:
      return "moved";
    case TouchPhase::Ended:
      return "ended";
    case TouchPhase::Cancelled:
      return "cancelled";
  }
  return "cancelled";
}

// A day of frames: the longest run the driver makes, and so the longest round.
constexpr std::int64_t kLastFrame = kLongestRun * kFramesPerSecond / 1000;
// How much of a bad line a message quotes.
constexpr std::size_t kLongestQuote = 80;

std::string framesWanted(const char* record) {
  return std::string(record) + " must be a frame from 0 to " + std::to_string(kLastFrame) + " (a day)";
}

bool wholeNumber(const std::string& s, long long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  // strtoll stops at the first character that is not a digit, so the end check refuses "12x". A
  // number out of range is clamped to the limits of long long and still accepted.
  out = std::strtoll(s.c_str(), &end, 10);
  return end == s.c_str() + s.size();
}

}  // namespace

std::string printable(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && i < kLongestQuote; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    out += c >= 0x20 && c < 0x7f ? char(c) : '?';  // nothing that a terminal would act on
  }
  return text.size() > kLongestQuote ? out + "..." : out;
}

std::string quoted(const std::string& text) { return "'" + printable(text) + "'"; }

std::string describe(const RoundOutcome& o) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%s %lld s, %lld diamonds, energy %s", o.result.c_str(), o.seconds, o.diamonds,
                exact(o.energy).c_str());
  return buf;
}

std::string scriptLine(Ms time, const InputEvent& in) {
  std::string line = std::to_string(time) + " ";
  // The flags are tested in this order and the first one set decides the record; an event with
  // none of them set is a touch.
  if (in.isRelease) return line + "release";
  if (in.isResize) return line + "resize " + std::to_string(int(in.x)) + " " + std::to_string(int(in.y));
  if (in.isPad) return line + "pad " + in.key + " " + exact(in.padValue);
  if (in.isKey) return line + "key " + in.key + (in.keyPhase == KeyPhase::Down ? " down" : " up");
  if (in.isText) return line + "text " + escapeTypedText(in.text);
  return line + "touch " + touchPhaseName(in.touchPhase) + " " + exact(in.x) + " " + exact(in.y) + " " +
         std::to_string(in.touchId);
}

std::string formatReplay(const Replay& r) {
  // The version, level and result are read back as single words, so a space in one of them would
  // make parseReplay refuse the text.
  std::ostringstream out;
  out << kMagic << "\n"
      << "version " << r.version << "\n"
      << "level " << r.level << "\n"
      << "wallclock " << r.wallclockBase << "\n"
      << "size " << r.width << " " << r.height << "\n"
      << "start " << r.startFrame << (r.startedInFrame ? " frame" : " boot") << "\n";
  for (const std::string& line : r.input) out << line << "\n";
  out << "end " << r.endFrame << "\n"
      << "outcome " << r.outcome.result << " " << r.outcome.seconds << " " << r.outcome.diamonds << " "
      << exact(r.outcome.energy) << "\n";
  return out.str();
}

bool parseReplay(const std::string& text, Replay& out, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  int n = 0;
  auto bad = [&](const std::string& why) {
    error = n == 0 ? why : "line " + std::to_string(n) + ": " + why;
    return false;
  };
  if (!std::getline(lines, line) || line != kMagic) return bad("not a Tunnel Gunner replay");
  ++n;
  Replay r;
  enum { Header, Input, Outcome, Done } at = Header;
  bool haveVersion = false, haveLevel = false, haveWallclock = false, haveSize = false;
  Ms lastTime = 0;
  while (std::getline(lines, line)) {
    ++n;
    std::istringstream in(line);
    std::string word;
    in >> word;
    std::string rest, extra;
    if (at == Header) {
      // These records may come in any order, and a repeated one replaces the earlier value. A word
      // read into extra means that something trails the record, which then falls through to the
      // damaged header.
      if (word == "version" && (in >> r.version) && !(in >> extra)) {
        haveVersion = true;
        continue;
      }
      if (word == "level" && (in >> r.level) && !(in >> extra)) {
        haveLevel = true;
        continue;
      }
      if (word == "wallclock" && (in >> r.wallclockBase) && !(in >> extra)) {
        if (r.wallclockBase < 0 || r.wallclockBase > kLatestWallclock) {
          return bad("the wall clock must be 0 to " + std::to_string(kLatestWallclock) + " seconds");
        }
        haveWallclock = true;
        continue;
      }
      if (word == "size" && (in >> r.width >> r.height) && !(in >> extra) && r.width >= 16 && r.height >= 16 &&
          r.width <= 8192 && r.height <= 8192) {
        haveSize = true;
        continue;
      }
      std::string how;
      // The start record closes the header: it needs the four others seen before it and opens the
      // input section.
      if (word == "start" && (in >> r.startFrame >> how) && !(in >> extra) && (how == "boot" || how == "frame") &&
          haveVersion && haveLevel && haveWallclock && haveSize) {
        if (r.startFrame < 0 || r.startFrame > kLastFrame) return bad(framesWanted("start"));
        r.startedInFrame = how == "frame";
        // Input may not be earlier than the start frame; equal times pass, since events can share
        // a frame.
        lastTime = Clock::frameTime(r.startFrame);
        at = Input;
        continue;
      }
      return bad("a damaged header");
    }
    if (at == Input) {
      if (word == "end") {
        if (!(in >> r.endFrame) || (in >> extra)) return bad("a damaged end");
        if (r.endFrame > kLastFrame) return bad(framesWanted("end"));
        // The end may share a frame with the start or the last input but not come before either. A
        // negative end is caught here too, as the start is at least 0.
        if (r.endFrame < r.startFrame || Clock::frameTime(r.endFrame) < lastTime) return bad("a damaged end");
        at = Outcome;
        continue;
      }
      long long time = 0;
      std::vector<InputEvent> parsed;
      std::string why;
      // The order of times is checked here and the rest by the script parser, which must yield
      // exactly one event; the line is kept as text.
      if (!wholeNumber(word, time) || time < lastTime || !parseInputScript(line, parsed, why) || parsed.size() != 1) {
        return bad("not an input line: " + quoted(line));
      }
      lastTime = time;
      r.input.push_back(line);
      continue;
    }
    if (at == Outcome) {
      if (word == "outcome" &&
          (in >> r.outcome.result >> r.outcome.seconds >> r.outcome.diamonds >> r.outcome.energy) && !(in >> extra) &&
          (r.outcome.result == "won" || r.outcome.result == "lost" || r.outcome.result == "running")) {
        at = Done;
        continue;
      }
      return bad("a damaged outcome");
    }
    // Blank lines after the outcome are let through.
    if (!word.empty()) return bad("more after the outcome");
  }
  if (at != Done) return bad("the replay is cut short");
  out = std::move(r);
  return true;
}

}  // namespace eng
