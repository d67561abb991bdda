#pragma once
#include "engine/input.h"

namespace game::battle {

class Level;

// The touch handler of the aim knob; always reports the touch handled.
bool AimKnobTouch(Level& level, const eng::TouchEvent& event);

}  // namespace game::battle
