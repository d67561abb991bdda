#include "controls.h"

#include <cmath>

#include "clock.h"

namespace eng {

namespace {

Point centreOf(const DisplayObject& obj) {
  const Transform t = Display::worldTransform(obj);
  return {t.tx, t.ty};
}

// The stick counts as pushed once past half way and as back once under 0.3,
// so a stick resting near the threshold does not chatter.
int stickSide(double value, int before) {
  if (value <= -0.5) return -1;
  if (value >= 0.5) return 1;
  return std::abs(value) < 0.3 ? 0 : before;
}

}  // namespace

DisplayObject* Controls::control(ControlRole role) {
  for (DisplayObject* o : display_.withinReach()) {
    if (o->control == role && Display::visible(*o)) return o;
  }
  return nullptr;
}

int Controls::aimDirection() const { return int(!rightHolders_.empty()) - int(!leftHolders_.empty()); }

void Controls::hold(std::set<std::string>& holders, const std::string& who, bool down) {
  if (down) {
    holders.insert(who);
  } else {
    holders.erase(who);
  }
}

void Controls::key(const std::string& name, KeyPhase phase) {
  // An open text field hears the keys first; the keys that type are its own.
  if (input_.textFieldKey(name, phase)) return;
  const bool down = phase == KeyPhase::Down;
  if (name == "left" || name == "a") {
    aim(-1, "key " + name, down);
  } else if (name == "right" || name == "d") {
    aim(1, "key " + name, down);
  } else if (name == "space" || name == "ctrl") {
    fire("key " + name, down);
  } else if (name == "p") {
    pause(down);
  } else if (name == "enter") {
    focus_.press(down);
  } else if (down && (name == "up" || name == "down")) {
    focus_.move(0, name == "up" ? -1 : 1);
  } else if (down && (name == "tab" || name == "shift_tab")) {
    focus_.step(name == "tab" ? 1 : -1);
  }
  input_.key(name, phase);
}

void Controls::pad(const std::string& name, double value) {
  const bool down = value >= 0.5;
  if (name == "leftx") {
    const int side = stickSide(value, stickSide_);
    if (side == stickSide_) return;
    if (stickSide_) aim(stickSide_, "pad stick", false);
    stickSide_ = side;
    if (side) aim(side, "pad stick", true);
  } else if (name == "righttrigger") {
    const bool pulled = value >= 0.5 || (triggerDown_ && value >= 0.3);
    if (pulled == triggerDown_) return;
    triggerDown_ = pulled;
    fire("pad trigger", pulled);
  } else if (name == "dpleft" || name == "dpright") {
    aim(name == "dpleft" ? -1 : 1, "pad " + name, down);
  } else if (name == "dpup" || name == "dpdown") {
    if (down) focus_.move(0, name == "dpup" ? -1 : 1);
  } else if (name == "a") {
    fire("pad a", down);
  } else if (name == "start") {
    pause(down);
  } else if (name == "b") {
    const KeyPhase phase = down ? KeyPhase::Down : KeyPhase::Up;
    if (!input_.textFieldKey("back", phase)) input_.key("back", phase);
  }
}

// An aim control holds the knob where there is one and no button shows the
// focus (a pause menu over the round); otherwise it moves the focus sideways.
void Controls::aim(int side, const std::string& who, bool down) {
  if (down && !knobHeld_ && (focus_.focused() || !control(ControlRole::Slider))) {
    focus_.move(side, 0);
    return;
  }
  hold(side < 0 ? leftHolders_ : rightHolders_, who, down);
  update();
}

// A fire control holds the fire button where there is one and no button
// shows the focus; otherwise it presses the focused button.
void Controls::fire(const std::string& who, bool down) {
  if (down && !fireDown_ && (focus_.focused() || !control(ControlRole::HoldButton))) {
    focus_.press(true);
    return;
  }
  if (!down) focus_.press(false);
  hold(fireHolders_, who, down);
  update();
}

// The pause control taps the pause button; where there is none it presses
// the focused button (Start in a menu).
void Controls::pause(bool down) {
  if (!down) {
    if (pauseDown_) input_.touch(TouchPhase::Ended, kPauseTouch, pauseAt_.x, pauseAt_.y);
    if (pauseFocus_) focus_.press(false);
    pauseDown_ = pauseFocus_ = false;
    return;
  }
  if (pauseDown_ || pauseFocus_) return;
  DisplayObject* button = control(ControlRole::TapButton);
  // The menu the pause button opened closes with the same key.
  if (DisplayObject* closer = button ? pauseKeyTarget() : nullptr) button = closer;
  if (button) {
    pauseAt_ = centreOf(*button);
    pauseDown_ = true;
    input_.touch(TouchPhase::Began, kPauseTouch, pauseAt_.x, pauseAt_.y);
  } else {
    pauseFocus_ = focus_.press(true);
  }
}

DisplayObject* Controls::pauseKeyTarget() {
  for (DisplayObject* o : display_.withinReach()) {
    if (o->pauseKeyPresses && o->kind == ObjectKind::Button && Display::visible(*o)) return o;
  }
  return nullptr;
}

void Controls::update() {
  const int direction = aimDirection();
  if (direction != 0 && !knobHeld_) beginKnob();
  if (direction == 0 && knobHeld_) endKnob();
  if (fireHeld() && !fireDown_) pressFire();
  if (!fireHeld() && fireDown_) releaseFire();
}

void Controls::beginKnob() {
  DisplayObject* knob = control(ControlRole::Slider);
  if (!knob) return;
  knob_ = knob->weak_from_this();
  knobAt_ = centreOf(*knob);
  knobHeld_ = true;
  sweep_ = 0;
  input_.touch(TouchPhase::Began, kKnobTouch, knobAt_.x, knobAt_.y);
}

// One move event per unit of travel, each from where the knob now stands,
// so a knob stopped at the end of its track turns back at once.
void Controls::slideKnob(int direction) {
  Obj knob = knob_.lock();
  if (!knob || knob->removed()) {
    endKnob();
    return;
  }
  knobAt_ = {centreOf(*knob).x + direction, knobAt_.y};
  input_.touch(TouchPhase::Moved, kKnobTouch, knobAt_.x, knobAt_.y);
}

void Controls::endKnob() {
  knobHeld_ = false;
  knob_.reset();
  input_.touch(TouchPhase::Ended, kKnobTouch, knobAt_.x, knobAt_.y);
}

void Controls::pressFire() {
  DisplayObject* button = control(ControlRole::HoldButton);
  if (!button) return;
  fireAt_ = centreOf(*button);
  fireDown_ = true;
  input_.touch(TouchPhase::Began, kFireTouch, fireAt_.x, fireAt_.y);
}

void Controls::releaseFire() {
  fireDown_ = false;
  input_.touch(TouchPhase::Ended, kFireTouch, fireAt_.x, fireAt_.y);
}

void Controls::releaseAll() {
  leftHolders_.clear();
  rightHolders_.clear();
  fireHolders_.clear();
  stickSide_ = 0;
  triggerDown_ = false;
  update();
  pause(false);
  focus_.press(false);
}

void Controls::frame() {
  const int direction = aimDirection();
  if (!knobHeld_ || direction == 0) return;
  const Obj knob = knob_.lock();
  sweep_ += (knob ? knob->slideSpeed : 0) / kFramesPerSecond;
  while (sweep_ >= 1 && knobHeld_) {
    sweep_ -= 1;
    slideKnob(direction);
  }
}

}  // namespace eng
