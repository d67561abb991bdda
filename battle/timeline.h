#pragma once
#include "battle/level_list.h"
#include "engine/display.h"

namespace game::battle {

class Level;

struct Timeline {
  List<eng::Obj> storyPanels;
};

void BuildStoryPanels(Level& level);  // and the story timers of slots 13 to 22
void SlidingBlocksLoop(Level& level);
void BattleTimelineTick(Level& level);
void RemoveStoryPanels(Level& level);  // at destroy

}  // namespace game::battle
