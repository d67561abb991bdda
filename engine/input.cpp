#include "input.h"

#include <algorithm>
#include <cctype>

namespace eng {

void Input::touch(TouchPhase phase, int id, double x, double y) {
  if (phase == TouchPhase::Began) touches_[id] = Touch{x, y, {}, false, false};
  Touch& t = touches_[id];
  TouchEvent ev{phase, id, x, y, t.xStart, t.yStart, nullptr};
  const bool last = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
  if (last) ending_ = id;

  if (t.cancelled) {
    // Over for whatever it was on; it goes nowhere until the finger lifts.
  } else if (t.hasFocus) {
    Obj f = t.focus.lock();
    if (f && !f->removed() && Display::visible(*f)) {
      ev.target = f.get();
      deliver(*f, ev);
    } else {
      cancel(id, t, x, y);
    }
  } else if (!blocked_) {
    for (DisplayObject* o : display_.withinReach()) {
      if (!o->onTouch && o->kind != ObjectKind::Button) continue;
      if (!Display::visible(*o) || !Display::contains(*o, {x, y})) continue;
      ev.target = o;
      if (deliver(*o, ev)) break;
    }
  }
  if (last) {
    touches_.erase(id);
    ending_.reset();
  }
}

// The object that holds the touch hears Cancelled, while it still holds it,
// and lets go of it; a removed object hears nothing.
void Input::cancel(int id, Touch& t, double x, double y) {
  Obj f = t.hasFocus ? t.focus.lock() : nullptr;
  if (f) f->pressed = false;
  if (f && !f->removed()) {
    TouchEvent ev{TouchPhase::Cancelled, id, x, y, t.xStart, t.yStart, f.get()};
    deliver(*f, ev);
  }
  t.focus.reset();
  t.hasFocus = false;
  t.cancelled = true;
}

void Input::cancelHeldTouches() {
  for (auto& [id, t] : touches_) {
    // The touch whose end is being delivered has already acted.
    if (t.cancelled || ending_ == id) continue;
    cancel(id, t, t.xStart, t.yStart);
  }
}

bool Input::deliver(DisplayObject& obj, const TouchEvent& ev) {
  if (obj.kind == ObjectKind::Button) return button(obj, ev);
  return obj.onTouch && obj.onTouch(ev);
}

// A push button shows its pressed art while a touch that began on it is held
// over it, and acts when that touch ends on it.
bool Input::button(DisplayObject& obj, const TouchEvent& ev) {
  // A touch that began elsewhere and passes over the button is not its own.
  if (ev.phase != TouchPhase::Began && focus(ev.id) != &obj) return false;
  const bool inside = Display::contains(obj, {ev.x, ev.y});
  switch (ev.phase) {
    case TouchPhase::Began:
      obj.pressed = true;
      touches_[ev.id].focus = obj.shared_from_this();
      touches_[ev.id].hasFocus = true;
      break;
    case TouchPhase::Moved:
      obj.pressed = inside;
      break;
    case TouchPhase::Ended:
      obj.pressed = false;
      if (inside && obj.onRelease) {
        auto act = obj.onRelease;
        act();
      }
      break;
    case TouchPhase::Cancelled:
      obj.pressed = false;
      break;
  }
  if (obj.onTouch) obj.onTouch(ev);
  return true;
}

void Input::setFocus(DisplayObject* obj, int id) {
  auto it = touches_.find(id);
  if (it == touches_.end()) return;
  it->second.focus = obj ? obj->weak_from_this() : std::weak_ptr<DisplayObject>{};
  it->second.hasFocus = obj != nullptr;
}

DisplayObject* Input::focus(int id) const {
  auto it = touches_.find(id);
  if (it == touches_.end() || !it->second.hasFocus) return nullptr;
  return it->second.focus.lock().get();
}

int Input::addKeyListener(KeyListener fn) {
  keyListeners_.emplace_back(nextKeyHandle_, std::move(fn));
  return nextKeyHandle_++;
}

void Input::removeKeyListener(int handle) {
  std::erase_if(keyListeners_, [&](const auto& l) { return l.first == handle; });
}

bool Input::hasKeyListener(int handle) const {
  return std::any_of(keyListeners_.begin(), keyListeners_.end(), [&](const auto& l) { return l.first == handle; });
}

bool Input::key(const std::string& name, KeyPhase phase) {
  if (name == "back") {
    const bool held = backHeld_ || display_.clock().now() < backHeldUntil_;
    // A press that began while held is dropped as a whole, its release too.
    const bool dropped = held || (phase == KeyPhase::Up && backDownDropped_);
    if (phase == KeyPhase::Down) backDownDropped_ = held;
    if (phase == KeyPhase::Up) backDownDropped_ = false;
    if (dropped) return true;
  }
  KeyEvent ev{name, phase};
  // A copy: a listener may add or remove listeners.
  auto listeners = keyListeners_;
  for (auto& [handle, fn] : listeners) {
    if (!hasKeyListener(handle)) continue;  // removed by an earlier listener
    if (fn && fn(ev)) return true;
  }
  if (name == "back" && phase == KeyPhase::Up && onUnhandledBack) onUnhandledBack();
  return false;
}

int Input::openTextField(TextField field) {
  const bool was = typing();
  textFields_.emplace_back(nextTextField_, std::move(field));
  if (!was && onTyping) onTyping(true);
  return nextTextField_++;
}

void Input::closeTextField(int handle) {
  const bool was = typing();
  std::erase_if(textFields_, [&](const auto& f) { return f.first == handle; });
  if (was && !typing() && onTyping) onTyping(false);
}

void Input::type(const std::string& utf8) {
  if (textFields_.empty() || utf8.empty()) return;
  // A copy: the field may close itself on what it reads.
  auto typed = textFields_.back().second.typed;
  if (typed) typed(utf8);
}

bool Input::textFieldKey(const std::string& name, KeyPhase phase) {
  if (textFields_.empty()) return false;
  auto key = textFields_.back().second.key;
  if (key && key(KeyEvent{name, phase})) return true;
  // A key held since before the field opened still lets go of what it held.
  return phase == KeyPhase::Down && typesText(name);
}

bool Input::typesText(const std::string& name) {
  if (name == "space") return true;
  return name.size() == 1 && std::isgraph(static_cast<unsigned char>(name[0]));
}

}  // namespace eng
