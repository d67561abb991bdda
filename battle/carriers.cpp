#include "battle/carriers.h"

#include "battle/level.h"

namespace game::battle {

void BuildBombBlast(Level&) {}
void BombDownAction(Level&) {}
void BombDownActionTwo(Level&) {}
void RemoveBombBlast(Level&) {}

}  // namespace game::battle
