#pragma once
#include <memory>

#include "display.h"
#include "input.h"

namespace eng {

// The keyboard's and the game controller's way through a screen of push
// buttons: a focus that the arrows move to the nearest shown button in their
// direction, drawn as an outline, and a press that is a touch on the button's
// centre, so the button acts as it does under a finger.
class ButtonFocus {
public:
  ButtonFocus(Display& display, Input& input) : display_(display), input_(input) {}

  // Moves the focus one button in the direction (dx, dy); the first move
  // shows the focus on the first focus (below).
  void move(int dx, int dy);
  // Tab and Shift+Tab: the next or the previous button in reading order
  // (rows top to bottom, each left to right), wrapping at both ends; the
  // first step shows the first focus.
  void step(int direction);
  // Hides the focus, so that the next key shows the first focus again (a
  // panel opened over the buttons it had).
  void clear() { focus(nullptr); }
  // Presses the focused button: a touch begins on it when `down` and ends
  // on it when not. Returns whether a button has the focus.
  bool press(bool down);
  DisplayObject* focused();

  // The touch that a press makes; fingers and the mouse never use it.
  static constexpr int kTouchId = -10;

private:
  std::vector<DisplayObject*> candidates();
  // Where the focus starts: the frontmost shown button marked focusFirst,
  // else the button nearest the middle of the stage.
  DisplayObject* firstFocus();
  void focus(DisplayObject* obj);

  Display& display_;
  Input& input_;
  std::weak_ptr<DisplayObject> focused_;
  bool pressing_ = false;
  Point pressAt_;
};

}  // namespace eng
