#pragma once
#include "engine/physics.h"

namespace game::battle {

class Level;

// What the collision handler counts and remembers.
struct Hits {
  int killCount = 0;
  // The spawn numbers of the latest monster of each stream to touch a far wall, and to be killed.
  int lastWallContactLeft = 0, lastWallContactRight = 0, lastKilledLeft = 0, lastKilledRight = 0;
};

// The one collision handler of the level's tagged bodies and its monsters.
void collisionHandler(Level& level, const eng::CollisionEvent& event);

}  // namespace game::battle
