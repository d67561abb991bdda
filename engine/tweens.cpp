/*
 * Moves display objects linearly from the values they have at the start to the ones asked for.
 * `to` only queues a tween; `update` starts it, applies it and completes it, in the order the
 * tweens were made. Cancelling marks a tween dead, and the entry is erased at the end of the
 * outermost `update`, so indexes stay valid during the loop.
 */
#include "tweens.h"

#include <algorithm>

#include "display.h"

namespace eng {

TweenId Tweens::to(OwnerId owner, const std::shared_ptr<DisplayObject>& target, TweenTo to) {
  Tween t;
  t.id = nextId_++;
  t.owner = owner;
  t.target = target;
  t.begin = clock_.now(owner) + std::max<Ms>(to.delay, 0);
  t.to = std::move(to);
  tweens_.push_back(std::move(t));
  return TweenId{tweens_.back().id};
}

void Tweens::cancel(TweenId id) {
  for (Tween& t : tweens_) {
    if (t.id == id.value) t.dead = true;
  }
}

void Tweens::cancelOwner(OwnerId owner) {
  for (Tween& t : tweens_) {
    if (t.owner == owner) t.dead = true;
  }
}

bool Tweens::alive(TweenId id) const {
  return std::any_of(tweens_.begin(), tweens_.end(), [&](const Tween& t) { return t.id == id.value && !t.dead; });
}

std::size_t Tweens::liveCount() const {
  return static_cast<std::size_t>(
      std::count_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return !t.dead; }));
}

namespace {
void lerp(double& out, double from, const std::optional<double>& to, double f) {
  // An empty end value leaves the property as it is.
  if (to) out = from + (*to - from) * f;
}
}  // namespace

void Tweens::apply(Tween& t, double f) {
  // The target must still exist: `update` holds a reference to it across this call.
  auto obj = t.target.lock();
  const Values& s = t.from;
  lerp(obj->x, s.x, t.to.x, f);
  lerp(obj->y, s.y, t.to.y, f);
  lerp(obj->xScale, s.xScale, t.to.xScale, f);
  lerp(obj->yScale, s.yScale, t.to.yScale, f);
  lerp(obj->rotation, s.rotation, t.to.rotation, f);
  lerp(obj->alpha, s.alpha, t.to.alpha, f);
}

void Tweens::update() {
  ++updating_;
  // Indexes, not iterators: completion callbacks append new tweens.
  for (std::size_t i = 0;  // NOLINT(modernize-loop-convert)
       i < tweens_.size(); ++i) {
    if (tweens_[i].dead || clock_.held(tweens_[i].owner)) continue;
    const Ms now = clock_.now(tweens_[i].owner);
    if (now < tweens_[i].begin) continue;
    auto obj = tweens_[i].target.lock();
    if (!obj || obj->removed()) {
      // A tween whose object is gone ends without calling `onComplete`.
      tweens_[i].dead = true;
      continue;
    }
    if (!tweens_[i].started) {
      tweens_[i].started = true;
      tweens_[i].from = {obj->x, obj->y, obj->xScale, obj->yScale, obj->rotation, obj->alpha};
    }
    const Ms time = tweens_[i].to.time;
    // Begun at 200 with time 400, at 300 it is a quarter done. A late frame stops at 1, and a time
    // of 0 or less goes straight to the end.
    const double f = time <= 0 ? 1.0 : std::min(1.0, double(now - tweens_[i].begin) / double(time));
    apply(tweens_[i], f);
    if (f < 1.0) continue;
    tweens_[i].dead = true;
    // Moved into a local first, because the callback may add a tween and so reallocate `tweens_`.
    // The loop reaches the added tween in this same pass.
    if (auto done = std::move(tweens_[i].to.onComplete)) done();
  }
  --updating_;
  if (updating_ == 0) std::erase_if(tweens_, [](const Tween& t) { return t.dead; });
}

}  // namespace eng
