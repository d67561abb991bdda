#include "battle/monsters.h"

#include "battle/level.h"

namespace game::battle {

void EnamyLeftSide(Level&) {}
void EnamyRightSide(Level&) {}
void MonsterCrossing(Level&) {}
void FallenCleanupLeft(Level&) {}
void FallenCleanupRight(Level&) {}
void ParkAllMonsters(Level&) {}

}  // namespace game::battle
