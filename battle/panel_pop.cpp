/*
 * Scales and fades panels with tweens, skipping an empty or removed panel.
 */
#include "battle/panel_pop.h"

#include "battle/level.h"

namespace game::battle {

void popIn(Level& lv, const eng::Obj& panel, double scale) {
  if (!panel || panel->removed()) return;
  lv.tween(panel, {.time = 100, .xScale = scale, .yScale = scale, .alpha = 1});
}

void popOut(Level& lv, const eng::Obj& panel) {
  if (!panel || panel->removed()) return;
  lv.tween(panel, {.time = 100, .xScale = 0.1, .yScale = 0.1});
  // The shrunken panel stays visible from 100 to 200 ms, then fades out by 300 ms.
  lv.tween(panel, {.time = 100, .delay = 200, .alpha = 0});
}

}  // namespace game::battle
