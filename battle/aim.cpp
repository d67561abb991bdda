#include "battle/aim.h"

#include "battle/level.h"

namespace game::battle {

bool AimKnobTouch(Level&, const eng::TouchEvent&) { return true; }

}  // namespace game::battle
