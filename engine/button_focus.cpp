#include "button_focus.h"

#include <cmath>
#include <limits>

#include "stage_frame.h"

namespace eng {

namespace {

Point centreOf(const DisplayObject& obj) {
  const Transform t = Display::worldTransform(obj);
  return {t.tx, t.ty};
}

// How far `to` lies from `from` in the direction (dx, dy): distance along
// the direction, with the sideways offset counted double so that a button
// straight ahead wins over a nearer one off to the side. Infinite when it
// does not lie ahead.
double reach(Point from, Point to, int dx, int dy) {
  const double along = (to.x - from.x) * dx + (to.y - from.y) * dy;
  if (along <= 0.5) return std::numeric_limits<double>::infinity();
  const double across = std::abs((to.x - from.x) * dy - (to.y - from.y) * dx);
  return along + 2 * across;
}

}  // namespace

std::vector<DisplayObject*> ButtonFocus::candidates() {
  std::vector<DisplayObject*> out;
  for (DisplayObject* o : display_.frontToBack()) {
    // The controls of the stage have keys of their own.
    if (o->kind == ObjectKind::Button && o->control == ControlRole::None && Display::visible(*o)) out.push_back(o);
  }
  return out;
}

DisplayObject* ButtonFocus::focused() {
  Obj f = focused_.lock();
  if (!f || f->removed() || !Display::visible(*f)) return nullptr;
  return f.get();
}

void ButtonFocus::focus(DisplayObject* obj) {
  if (Obj old = focused_.lock()) old->focused = false;
  focused_ = obj ? obj->weak_from_this() : std::weak_ptr<DisplayObject>{};
  if (obj) obj->focused = true;
}

void ButtonFocus::move(int dx, int dy) {
  DisplayObject* current = focused();
  const Point from = current ? centreOf(*current) : Point{StageFrame::cx, StageFrame::cy};
  DisplayObject* best = nullptr;
  double bestReach = std::numeric_limits<double>::infinity();
  for (DisplayObject* o : candidates()) {
    if (o == current) continue;
    const Point at = centreOf(*o);
    const double r = current ? reach(from, at, dx, dy) : std::hypot(at.x - from.x, at.y - from.y);
    if (r < bestReach) {
      bestReach = r;
      best = o;
    }
  }
  if (best) focus(best);
}

bool ButtonFocus::press(bool down) {
  if (!down) {
    if (!pressing_) return false;
    pressing_ = false;
    input_.touch(TouchPhase::Ended, kTouchId, pressAt_.x, pressAt_.y);
    return true;
  }
  DisplayObject* target = focused();
  if (!target) {
    move(0, 0);  // the first press only shows where the focus is
    return focused() != nullptr;
  }
  if (pressing_) return true;
  pressing_ = true;
  pressAt_ = centreOf(*target);
  input_.touch(TouchPhase::Began, kTouchId, pressAt_.x, pressAt_.y);
  return true;
}

}  // namespace eng
