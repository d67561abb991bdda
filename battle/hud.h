#pragma once
#include "engine/display.h"
#include "engine/state_dump.h"

namespace game::battle {

class Level;

// The heads-up display: diamonds, kill bar, target, clock and energy.
struct Hud {
  eng::Obj diamondBarBack, killBar, diamondBar, diamondCount, targetBoard, targetText, clockText, energyFrameBack,
      energyBar, energyFrame;
};

void buildHud(Level& level);  // when the level is fully shown
// Shows the round as it stands: the diamond count, the energy as the width
// of `energyBar` (whose left edge stays at cx+34), and the clock.
void drawRound(Level& level);
void removeHud(Level& level);  // at hide
void publishHud(const Level& level, eng::StateDump& out);

// The two one-second ticks of a round, from the moment the level is fully
// shown: the energy drain with the end checks, and the round clock.
void energyTick(Level& level);
void clockTick(Level& level);

}  // namespace game::battle
