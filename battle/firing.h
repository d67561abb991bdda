#pragma once
#include "engine/input.h"

namespace game::battle {

class Level;

// The touch handler of the fire button.
bool FireButtonTouch(Level& level, const eng::TouchEvent& event);

}  // namespace game::battle
