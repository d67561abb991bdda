/*
 * Keeps the backdrop moving through the level's timers and tweens. Each drift queues all its legs
 * at once, and the last leg's completion calls the same function again, so a drift lasts only as
 * long as that tween completes. The crossfade runs once.
 */
#include "battle/scenery.h"

#include "battle/level.h"

namespace game::battle {

namespace {
bool exists(const eng::Obj& o) { return o && !o->removed(); }
}  // namespace

void treesMoonDrift(Level& lv) {
  // Tested again at each restart, so the loop ends once either object is gone.
  if (!exists(lv.moon) || !exists(lv.trees)) return;
  constexpr double cx = Level::cx;
  lv.after(10, [&lv] { lv.tween(lv.trees, {.time = 10000, .x = cx - 40}); });
  lv.after(10300, [&lv] { lv.tween(lv.trees, {.time = 10000, .x = cx + 40}); });
  lv.after(10, [&lv] { lv.tween(lv.moon, {.time = 10000, .x = lv.moon->x + 60}); });
  lv.after(10300, [&lv] {
    lv.tween(lv.moon, {.time = 10000, .x = lv.moon->x - 60, .onComplete = [&lv] { treesMoonDrift(lv); }});
  });
}

void cloudDrift(Level& lv) {
  const CloudLeg one = lv.profile.cloudLeg1, two = lv.profile.cloudLeg2;
  lv.after(one.delay, [&lv, one] { lv.tween(lv.clouds, {.time = one.time, .x = one.toX}); });
  lv.after(two.delay, [&lv, two] {
    lv.tween(lv.clouds, {.time = two.time, .x = two.toX, .onComplete = [&lv] { cloudDrift(lv); }});
  });
}

void introCrossfade(Level& lv) {
  if (lv.introBackdrop) lv.tween(lv.introBackdrop, {.time = 2000, .delay = 100, .alpha = 0});
  lv.tween(lv.backdrop, {.time = 2000, .delay = 1900, .alpha = 1});
}

}  // namespace game::battle
