#pragma once
#include "engine/physics.h"

namespace game::battle {

class Level;

// The one collision handler of the level's tagged bodies and its monsters.
void CollisionHandler(Level& level, const eng::CollisionEvent& event);

}  // namespace game::battle
