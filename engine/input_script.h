#pragma once
#include <string>
#include <vector>

#include "clock.h"
#include "input.h"

namespace eng {

// One line of an input script: "4500 touch began 430 300", "9000 key back up",
// "5000 key space down", "6000 pad a down", "6100 pad leftx -0.8", and the
// screen changing shape as a window resized: "7000 resize 1280 400", and
// text typed into an open text field: "8000 text Ann%20B." (the typed bytes,
// each space, "%", "#" and byte outside printable ASCII written as %HH).
struct InputEvent {
  Ms time = 0;
  bool isKey = false;
  bool isPad = false;  // a controller's control, named in `key`, at `padValue`
  double padValue = 0;
  bool isResize = false;   // the screen becomes `x` by `y` pixels
  bool isRelease = false;  // everything held is let go ("release")
  bool isText = false;     // `text` was typed
  std::string text;
  TouchPhase touchPhase = TouchPhase::Began;
  int touchId = 0;
  double x = 0, y = 0;
  std::string key;
  KeyPhase keyPhase = KeyPhase::Down;
};
// The most bytes one text line types.
inline constexpr std::size_t kLongestTypedText = 256;
// Typed text as a text line writes it, and back ("" when it does not read).
std::string escapeTypedText(const std::string& typed);
std::string unescapeTypedText(const std::string& written);
bool parseInputScript(const std::string& text, std::vector<InputEvent>& out, std::string& error);

}  // namespace eng
