/*
 * Keeps the tree of everything on the stage and works out sprite frames, positions and touch order
 * from it. Parents own their children through shared pointers, while a flat list of weak pointers
 * finds objects by owner without keeping them alive. Every factory goes through make, which hangs
 * the new object in the tree and records it in that list. Removal is final: it marks the whole
 * subtree, and insert refuses marked objects. Frames and transforms are computed on request, from
 * the clock and the parent chain, so nothing here needs a per-frame update.
 */
#include "display.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "assets.h"

namespace eng {

// ---- DisplayObject ----

void DisplayObject::removeSelf() { display_->remove(*this); }

void DisplayObject::toFront() {
  if (!parent_ || removed_) return;
  auto& siblings = parent_->children_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](const Obj& o) { return o.get() == this; });
  if (it == siblings.end()) return;
  // This copy keeps the object alive while its entry in the list is erased.
  Obj self = *it;
  siblings.erase(it);
  siblings.push_back(std::move(self));
}

const SpriteSequence* DisplayObject::currentSequence() const {
  for (const SpriteSequence& s : sequences) {
    if (s.name == sequence_) return &s;
  }
  // An unknown sequence name falls back to the first sequence; null means there are none.
  return sequences.empty() ? nullptr : &sequences.front();
}

Ms DisplayObject::spriteElapsed() const {
  return playing_ ? display_->clock().now(owner) - playStart_ : pausedElapsed_;
}

void DisplayObject::play() {
  if (playing_) return;
  const SpriteSequence* seq = currentSequence();
  // A run that has played out starts again from its first frame.
  if (seq && seq->loopCount > 0 && pausedElapsed_ >= seq->time * seq->loopCount) pausedElapsed_ = 0;
  playing_ = true;
  // The start is dated back by the time already played: paused at 300 ms and resumed at 5000, it
  // becomes 4700, so the run goes on from 300.
  playStart_ = display_->clock().now(owner) - pausedElapsed_;
}

void DisplayObject::pause() {
  if (!playing_) return;
  // Read before playing_ is cleared, since spriteElapsed would then return the old paused value.
  pausedElapsed_ = spriteElapsed();
  playing_ = false;
}

void DisplayObject::setSequence(const std::string& sequenceName) {
  sequence_ = sequenceName;
  playing_ = false;
  pausedElapsed_ = 0;
}

int DisplayObject::frame() const {
  const SpriteSequence* seq = currentSequence();
  if (!seq || seq->count <= 0) return 1;
  // Whole milliseconds, at least 1 so the division below is never by zero: 1000 ms over 3 frames
  // gives 333 each.
  const Ms perFrame = std::max<Ms>(seq->time / seq->count, 1);
  Ms index = spriteElapsed() / perFrame;
  // With start 5, count 4 and two loops, index 6 shows frame 7, and index 8 or later rests on
  // frame 8.
  if (seq->loopCount > 0 && index >= Ms(seq->count) * seq->loopCount) return seq->start + seq->count - 1;
  return seq->start + int(index % seq->count);
}

bool DisplayObject::isPlaying() const {
  if (!playing_) return false;
  const SpriteSequence* seq = currentSequence();
  return !seq || seq->loopCount == 0 || spriteElapsed() < seq->time * seq->loopCount;
}

// ---- Display ----

Display::Display(const Clock& clock, Assets& assets) : clock_(clock), assets_(assets) {
  // The root and the layers group bypass make, so they are not in all_ and owner-wide calls never
  // reach them.
  root_ = std::make_shared<DisplayObject>(*this, ObjectKind::Group, 0);
  layers_ = std::make_shared<DisplayObject>(*this, ObjectKind::Group, 0);
  insert(*root_, layers_);
}

Display::~Display() {
  // Handles held elsewhere can outlive the display, so the links are cut to leave no raw parent
  // pointer dangling.
  for (auto& w : all_) {
    if (auto o = w.lock()) {
      o->children_.clear();
      o->parent_ = nullptr;
    }
  }
}

Obj Display::make(ObjectKind kind, OwnerId owner, DisplayObject* parent) {
  auto obj = std::make_shared<DisplayObject>(*this, kind, owner);
  insert(parent ? *parent : *root_, obj);
  // Prunes only when the next push would reallocate, which spreads the cost of the scan. Removed
  // objects can go even if a handle still holds them, as forEachOwned skips them anyway.
  if (all_.size() > 64 && all_.size() == all_.capacity()) {
    std::erase_if(all_, [](const std::weak_ptr<DisplayObject>& w) {
      auto o = w.lock();
      return !o || o->removed_;
    });
  }
  all_.push_back(obj);
  return obj;
}

Obj Display::newGroup(OwnerId owner, DisplayObject* parent) { return make(ObjectKind::Group, owner, parent); }

Obj Display::newImage(OwnerId owner, const std::string& file, std::optional<Size> size, DisplayObject* parent) {
  Obj o = make(ObjectKind::Image, owner, parent);
  o->image = file;
  Size s = size ? *size : assets_.imageSize(file);
  o->width = s.w;
  o->height = s.h;
  return o;
}

Obj Display::newText(OwnerId owner, const std::string& text, const std::string& font, double fontSize, Color color,
                     bool embossed, DisplayObject* parent) {
  Obj o = make(ObjectKind::Text, owner, parent);
  o->font = font;
  o->fontSize = fontSize;
  o->color = color;
  o->embossed = embossed;
  // Comes last because measuring the text needs the font and size set above.
  setText(*o, text);
  return o;
}

void Display::setText(DisplayObject& obj, const std::string& text) {
  obj.text = text;
  Size s = assets_.textSize(obj.font, obj.fontSize, text);
  obj.width = s.w;
  obj.height = s.h;
}

Obj Display::newSprite(OwnerId owner, const SpriteSheet& sheet, std::vector<SpriteSequence> sequences,
                       DisplayObject* parent) {
  Obj o = make(ObjectKind::Sprite, owner, parent);
  o->sheet = sheet;
  o->sequences = std::move(sequences);
  if (!o->sequences.empty()) o->sequence_ = o->sequences.front().name;
  o->width = sheet.frameWidth;
  o->height = sheet.frameHeight;
  return o;
}

Obj Display::newButton(OwnerId owner, const std::string& normal, const std::string& pressed, Size size,
                       std::function<void()> onRelease, DisplayObject* parent) {
  Obj o = make(ObjectKind::Button, owner, parent);
  o->image = normal;
  o->pressedImage = pressed;
  o->width = size.w;
  o->height = size.h;
  o->onRelease = std::move(onRelease);
  return o;
}

Obj Display::newRect(OwnerId owner, Size size, Color fill, DisplayObject* parent) {
  Obj o = make(ObjectKind::Rect, owner, parent);
  o->width = size.w;
  o->height = size.h;
  o->fill = fill;
  return o;
}

void Display::detach(DisplayObject& obj) {
  DisplayObject* p = obj.parent_;
  if (!p) return;
  std::erase_if(p->children_, [&](const Obj& c) { return c.get() == &obj; });
  obj.parent_ = nullptr;
}

// `child` is taken by value: it may be the very entry of the old parent's list
// that detaching erases.
void Display::insert(DisplayObject& parent, Obj child) {
  // Nothing happens if either side is removed, so an object made under a removed parent is
  // returned without a parent.
  if (child->removed_ || parent.removed_) return;
  detach(*child);
  child->parent_ = &parent;
  parent.children_.push_back(std::move(child));
}

void Display::remove(DisplayObject& obj) {
  // The two base groups cannot be removed, and removing an object twice does nothing.
  if (obj.removed_ || &obj == root_.get() || &obj == layers_.get()) return;
  obj.removed_ = true;
  obj.onTouch = nullptr;
  obj.onRelease = nullptr;
  // Walks a copy because each removal erases the child from obj.children_; the copy also keeps the
  // children alive until the loop ends.
  for (auto& c : std::vector<Obj>(obj.children_)) remove(*c);
  detach(obj);
}

void Display::removeOwner(OwnerId owner) {
  forEachOwned(owner, [this](DisplayObject& o) { remove(o); });
}

void Display::forEachOwned(OwnerId owner, const std::function<void(DisplayObject&)>& fn) {
  // Strong references are gathered first, so fn may create or remove objects without disturbing
  // the walk over all_. The second check skips those an earlier call removed, such as children of
  // a removed group.
  std::vector<Obj> owned;
  for (auto& w : all_) {
    auto o = w.lock();
    if (o && !o->removed_ && o->owner == owner) owned.push_back(std::move(o));
  }
  for (auto& o : owned) {
    if (!o->removed_) fn(*o);
  }
}

Transform Display::localTransform(const DisplayObject& obj) {
  const double rad = obj.rotation * std::numbers::pi / 180.0;
  const double cs = std::cos(rad), sn = std::sin(rad);
  Transform local;
  // Scales first, then rotates: at 90 degrees with xScale 2, the local point (1, 0) lands 2 units
  // along the parent's y axis.
  local.a = cs * obj.xScale;
  local.b = sn * obj.xScale;
  local.c = -sn * obj.yScale;
  local.d = cs * obj.yScale;
  local.tx = obj.x;
  local.ty = obj.y;
  local.alpha = obj.alpha;
  return local;
}

Transform Display::compose(const Transform& p, const Transform& local) {
  Transform w;
  w.a = p.a * local.a + p.c * local.b;
  w.b = p.b * local.a + p.d * local.b;
  w.c = p.a * local.c + p.c * local.d;
  w.d = p.b * local.c + p.d * local.d;
  // The child's offset passes through the parent's scale and rotation: offset 10 in a parent at
  // 100 with scale 2 lands at 120.
  w.tx = p.a * local.tx + p.c * local.ty + p.tx;
  w.ty = p.b * local.tx + p.d * local.ty + p.ty;
  w.alpha = p.alpha * local.alpha;
  return w;
}

Transform Display::worldTransform(const DisplayObject& obj) {
  const Transform local = localTransform(obj);
  return obj.parent_ ? compose(worldTransform(*obj.parent_), local) : local;
}

bool Display::visible(const DisplayObject& obj) {
  // A hidden ancestor hides the object. The chain need not end at the root, so an object without a
  // parent can still count as visible.
  for (const DisplayObject* o = &obj; o; o = o->parent_) {
    if (o->removed_ || o->alpha <= 0) return false;
  }
  return true;
}

bool Display::contains(const DisplayObject& obj, Point p) {
  // A group's own size is ignored: it is hit where a child is, and an empty one never is.
  // Visibility is not tested here.
  if (obj.kind == ObjectKind::Group) {
    return std::any_of(obj.children_.begin(), obj.children_.end(), [&](const Obj& c) { return contains(*c, p); });
  }
  const Transform t = worldTransform(obj);
  const double det = t.a * t.d - t.b * t.c;
  // An object scaled to zero has no inverse transform and cannot be hit.
  if (std::abs(det) < 1e-12) return false;
  const double dx = p.x - t.tx, dy = p.y - t.ty;
  // Takes the point back into local space, where the box is centred on the origin. At x 100, scale
  // 2 and width 40, a point at 130 gives 15, within 20; one at 145 gives 22.5 and misses.
  const double lx = (t.d * dx - t.c * dy) / det;
  const double ly = (-t.b * dx + t.a * dy) / det;
  return std::abs(lx) <= obj.width / 2 && std::abs(ly) <= obj.height / 2;
}

namespace {
void collectFrontToBack(DisplayObject& o, std::vector<DisplayObject*>& out) {
  const auto& kids = o.children();
  // Later children are drawn on top, so they are walked first; the parent follows its children.
  for (std::size_t i = kids.size(); i-- > 0;) collectFrontToBack(*kids[i], out);
  out.push_back(&o);
}
}  // namespace

std::vector<DisplayObject*> Display::frontToBack() {
  std::vector<DisplayObject*> out;
  collectFrontToBack(*root_, out);
  std::erase_if(out, [this](DisplayObject* o) { return o == root_.get() || o == layers_.get(); });
  return out;
}

std::vector<DisplayObject*> Display::withinReach() {
  std::vector<DisplayObject*> out = frontToBack();
  // A group comes after its children, so the cut keeps them.
  const auto modal = std::find_if(out.begin(), out.end(), [](DisplayObject* o) { return o->modal && visible(*o); });
  // The modal object itself stays in the list, and everything behind it is dropped.
  if (modal != out.end()) out.erase(modal + 1, out.end());
  return out;
}

}  // namespace eng
