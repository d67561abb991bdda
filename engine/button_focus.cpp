#include "button_focus.h"

#include <algorithm>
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
  for (DisplayObject* o : display_.withinReach()) {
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

DisplayObject* ButtonFocus::firstFocus() {
  const std::vector<DisplayObject*> shown = candidates();
  for (DisplayObject* o : shown) {
    if (o->focusFirst) return o;
  }
  DisplayObject* best = nullptr;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (DisplayObject* o : shown) {
    const Point at = centreOf(*o);
    const double d = std::hypot(at.x - StageFrame::cx, at.y - StageFrame::cy);
    if (d < bestDistance) {
      bestDistance = d;
      best = o;
    }
  }
  return best;
}

void ButtonFocus::step(int direction) {
  DisplayObject* current = focused();
  if (!current) {
    if (DisplayObject* first = firstFocus()) focus(first);
    return;
  }
  std::vector<DisplayObject*> order = candidates();
  // Rows are told apart by half a button's height, so that buttons of one
  // row a few units off line keep their left-to-right order.
  std::stable_sort(order.begin(), order.end(), [](DisplayObject* a, DisplayObject* b) {
    const Point pa = centreOf(*a), pb = centreOf(*b);
    if (std::abs(pa.y - pb.y) > 12) return pa.y < pb.y;
    return pa.x < pb.x;
  });
  const auto at = std::find(order.begin(), order.end(), current);
  if (at == order.end()) return;
  const long n = long(order.size());
  const long next = ((at - order.begin()) + direction % n + n) % n;
  focus(order[size_t(next)]);
}

void ButtonFocus::move(int dx, int dy) {
  DisplayObject* current = focused();
  if (!current) {
    if (DisplayObject* first = firstFocus()) focus(first);
    return;
  }
  const Point from = centreOf(*current);
  DisplayObject* best = nullptr;
  double bestReach = std::numeric_limits<double>::infinity();
  for (DisplayObject* o : candidates()) {
    if (o == current) continue;
    const double r = reach(from, centreOf(*o), dx, dy);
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
