#include "input.h"

#include <algorithm>

namespace eng {

void Input::touch(TouchPhase phase, int id, double x, double y) {
  if (phase == TouchPhase::Began) touches_[id] = Touch{x, y, {}, false};
  Touch& t = touches_[id];
  TouchEvent ev{phase, id, x, y, t.xStart, t.yStart, nullptr};
  const bool last = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;

  if (t.hasFocus) {
    if (Obj f = t.focus.lock(); f && !f->removed()) {
      ev.target = f.get();
      deliver(*f, ev);
    }
  } else if (!blocked_) {
    for (DisplayObject* o : display_.frontToBack()) {
      if (!o->onTouch && o->kind != ObjectKind::Button) continue;
      if (!Display::visible(*o) || !Display::contains(*o, {x, y})) continue;
      ev.target = o;
      if (deliver(*o, ev)) break;
    }
  }
  if (last) touches_.erase(id);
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

}  // namespace eng
