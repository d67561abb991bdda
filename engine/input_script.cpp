/*
 * Turns the text of an input script into events in time order, and converts typed text to and from
 * the single word that a text line holds. parseInputScript goes line by line: it cuts comments,
 * reads the time and the kind, then lets that kind's branch check its own fields. The first bad
 * line ends the parse with false and a message in `error`; events read before it stay in `out`,
 * unsorted.
 */
#include "input_script.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "text_number.h"

namespace eng {

namespace {

// Script touches: ids are fingers, positions lie within sight of the stage.
constexpr int kMostTouchId = 255;
constexpr double kFarthest = 100000;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string escapeTypedText(const std::string& typed) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string out;
  for (const char c : typed) {
    // Through unsigned char, bytes from 0x80 up stay positive, so `byte >> 4` indexes kHex within
    // 0 to 15.
    const auto byte = static_cast<unsigned char>(c);
    // '%' starts an escape, the parser cuts lines at '#', and `>>` splits words at spaces, so "a
    // b" becomes "a%20b".
    if (byte > 0x20 && byte < 0x7f && c != '%' && c != '#') {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

std::string unescapeTypedText(const std::string& written) {
  std::string out;
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (written[i] != '%') {
      out += written[i];
      continue;
    }
    // Both digits must exist: in "%4" the test 0 + 2 < 2 fails and the result is empty. "%4A"
    // gives 4 * 16 + 10 = 74, 'J'.
    const int high = i + 2 < written.size() ? hexDigit(written[i + 1]) : -1;
    const int low = high >= 0 ? hexDigit(written[i + 2]) : -1;
    if (low < 0) return "";
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

bool parseInputScript(const std::string& text, std::vector<InputEvent>& out, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) {
    ++n;
    auto hash = line.find('#');
    // Cut before any word is read, so a line holding only a comment is skipped below, yet still
    // counted in `n`.
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream in(line);
    std::string ms, kind;
    if (!(in >> ms)) continue;
    InputEvent ev;
    auto bad = [&](const std::string& why) {
      error = "input line " + std::to_string(n) + ": " + why;
      return false;
    };
    if (!readNumber(ms, ev.time) || ev.time < 0) return bad("'" + ms + "' is not a time in ms");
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
      // The id is optional: without one, touchId keeps its default 0.
      if (in >> id && (!readNumber(id, ev.touchId) || ev.touchId < 0 || ev.touchId > kMostTouchId)) {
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
    } else if (kind == "text") {
      std::string written;
      in >> written;
      ev.text = unescapeTypedText(written);
      // Empty also covers a missing word and a broken escape; the upper limit counts decoded
      // bytes, not written ones.
      if (ev.text.empty() || ev.text.size() > kLongestTypedText) {
        return bad("text wants the typed text, 1 to " + std::to_string(kLongestTypedText) +
                   " bytes, with %HH for a space, '%', '#' or any other byte");
      }
      ev.isText = true;
    } else if (kind == "release") {
      ev.isRelease = true;
    } else if (kind == "pad") {
      std::string value;
      if (!(in >> ev.key >> value)) return bad("pad wants CONTROL down|up|VALUE");
      ev.isPad = true;
      // A numeric value starts as 0 here and is filled in by readNumber in the next check.
      ev.padValue = value == "down" ? 1 : 0;
      if (value != "down" && value != "up" && !(readNumber(value, ev.padValue) && std::abs(ev.padValue) <= 1)) {
        return bad("pad value must be down, up or a number from -1 to 1");
      }
    } else {
      return bad("unknown event '" + kind + "'");
    }
    if (std::string extra; in >> extra) return bad("unexpected '" + extra + "' at the end");
    out.push_back(ev);
  }
  // Stable, so events with equal times keep their script order; events already in `out` are sorted
  // in too.
  std::stable_sort(out.begin(), out.end(), [](const InputEvent& a, const InputEvent& b) { return a.time < b.time; });
  return true;
}

}  // namespace eng
