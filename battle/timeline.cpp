#include "battle/timeline.h"

#include "battle/level.h"

namespace game::battle {

void BuildStoryPanels(Level&) {}
void SlidingBlocksLoop(Level&) {}
void BattleTimelineTick(Level&) {}
void RemoveStoryPanels(Level&) {}

}  // namespace game::battle
