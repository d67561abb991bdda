#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "clock.h"
#include "timers.h"

namespace eng {

class DisplayObject;

// The end values of a tween; properties left empty are not touched.
struct TweenTo {
  Ms time = 0;
  Ms delay = 0;
  std::optional<double> x, y, xScale, yScale, rotation, alpha;
  std::function<void()> onComplete;
};

struct TweenId {
  std::uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const TweenId&) const = default;
};

// Linear tweens of an object's position, scale, rotation and alpha.
//
// A tween reads its start values when it starts (after its delay), not when
// it is made. Nothing stops a tween implicitly: setting a property or starting
// another tween on the same object leaves it running, so overlapping tweens
// each run to their end (the later one is applied last within a frame).
class Tweens {
public:
  explicit Tweens(const Clock& clock) : clock_(clock) {}

  TweenId to(OwnerId owner, const std::shared_ptr<DisplayObject>& target, TweenTo to);
  void cancel(TweenId id);
  void cancelOwner(OwnerId owner);
  bool alive(TweenId id) const;
  std::size_t liveCount() const;

  // Applies every running tween at the clock's current time and runs the
  // completion callbacks of those that ended.
  void update();

private:
  struct Values {
    double x = 0, y = 0, xScale = 1, yScale = 1, rotation = 0, alpha = 1;
  };
  struct Tween {
    std::uint32_t id = 0;
    OwnerId owner = 0;
    std::weak_ptr<DisplayObject> target;
    TweenTo to;
    Ms begin = 0;  // start time, after the delay
    bool started = false;
    bool dead = false;
    Values from;
  };
  void apply(Tween& t, double f);

  const Clock& clock_;
  std::vector<Tween> tweens_;
  std::uint32_t nextId_ = 1;
  int updating_ = 0;
};

}  // namespace eng
