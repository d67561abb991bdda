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

void BuildHud(Level& level);  // when the level is fully shown
void EnergyTick(Level& level);
void ClockTick(Level& level);
void RemoveHud(Level& level);  // at hide
void PublishHud(const Level& level, eng::StateDump& out);

}  // namespace game::battle
