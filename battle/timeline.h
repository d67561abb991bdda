#pragma once
#include "battle/level_list.h"
#include "engine/display.h"

namespace game::battle {

class Level;

// The story panels of the round, built hidden when the level is fully shown.
// Panels 3, 4 and 8 run on the show-time schedule, 2 and 5 are popped by the
// timeline, 6, 7 and 9 by the round end; panel 1 is never shown here.
struct Timeline {
  List<eng::Obj> storyPanels;
  // The sliding blocks' reach and slide time, which the clearing shortens.
  int platformSlideTime = 1000;
  double rightBlockReach = 180, leftBlockReach = 180;
  int firstBlastSide = 0;  // the side of the first wall blast, then of the first breach
};

void buildStoryPanels(Level& level);  // and the story panels' timers
void slidingBlocksLoop(Level& level);
void battleTimelineTick(Level& level);
// At the round end: the round's story panels still up pop out.
void endStoryPanels(Level& level);
void removeStoryPanels(Level& level);  // at destroy

}  // namespace game::battle
