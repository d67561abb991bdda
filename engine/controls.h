#pragma once
#include <set>
#include <string>

#include "button_focus.h"
#include "display.h"
#include "input.h"

namespace eng {

// The keyboard and the game controller as a player's fingers.
//
// Each drives the stage's controls (ControlRole) through touches, as a
// second and a third finger: the aim keys hold a touch on the slider and
// slide it one content unit per move event at the slider's own speed, the
// fire keys hold a touch on the hold button, the pause key taps the tap
// button. Every rule of the touch handlers therefore holds for them as it
// does for a finger. Where a screen has no slider or hold button, the same
// keys move a focus over its push buttons and press the focused one.
//
// Keyboard: Left/Right and A/D aim, Space or Ctrl fires, P pauses (and
// closes the pause menu again), Escape is the back key, Up/Down move the
// focus, Tab and Shift+Tab walk it through every button, Enter presses it.
// Controller: the left stick or the D-pad aims (and moves the focus), A or
// the right trigger fires (and presses the focus), Start pauses, B is back.
// While a text field is open (Input::openTextField) it hears each key first.
class Controls {
public:
  Controls(Display& display, Input& input) : display_(display), input_(input), focus_(display, input) {}

  // A key by name: "left", "right", "a", "d", "space", "ctrl", "p", "up",
  // "down", "tab", "enter", "back"... Every key also goes on to the key
  // listeners as it is.
  void key(const std::string& name, KeyPhase phase);
  // A controller's control: the buttons "a", "b", "start", "dpleft",
  // "dpright", "dpup", "dpdown" at 1 (down) or 0 (up); the axes "leftx"
  // (-1 to 1) and "righttrigger" (0 to 1).
  void pad(const std::string& control, double value);
  // Everything held is let go where it is (the controller is unplugged, the
  // window loses the keyboard).
  void releaseAll();
  // Slides the held knob touch by this frame's share of its sweep.
  void frame();

  ButtonFocus& focus() { return focus_; }

  // The touch ids the keys and the controller hold their touches with.
  static constexpr int kKnobTouch = -1, kFireTouch = -2, kPauseTouch = -3;

private:
  DisplayObject* control(ControlRole role);
  DisplayObject* pauseKeyTarget();
  int aimDirection() const;
  bool fireHeld() const { return !fireHolders_.empty(); }
  void hold(std::set<std::string>& holders, const std::string& who, bool down);
  void aim(int side, const std::string& who, bool down);
  void fire(const std::string& who, bool down);
  void pause(bool down);
  void update();
  void beginKnob();
  void slideKnob(int direction);
  void endKnob();
  void pressFire();
  void releaseFire();

  Display& display_;
  Input& input_;
  ButtonFocus focus_;
  std::set<std::string> leftHolders_, rightHolders_, fireHolders_;
  std::weak_ptr<DisplayObject> knob_;
  bool knobHeld_ = false, fireDown_ = false, pauseDown_ = false, pauseFocus_ = false;
  Point knobAt_, fireAt_, pauseAt_;
  double sweep_ = 0;   // units of travel owed to the knob
  int stickSide_ = 0;  // -1, 0 or 1: where the stick points past its dead zone
  bool triggerDown_ = false;
};

}  // namespace eng
