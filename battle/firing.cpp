#include "battle/firing.h"

#include "battle/level.h"

namespace game::battle {

bool FireButtonTouch(Level&, const eng::TouchEvent&) { return true; }

}  // namespace game::battle
