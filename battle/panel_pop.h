#pragma once
#include "engine/display.h"

namespace game::battle {

class Level;

// Popping a panel in: to scale 1 (or the scale it is shown at) and alpha 1 over 100 ms.
void popIn(Level& level, const eng::Obj& panel, double scale = 1);
// Popping it out: to scale 0.1 over 100 ms and, 200 ms after that start, to
// alpha 0 over 100 ms.
void popOut(Level& level, const eng::Obj& panel);

}  // namespace game::battle
