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

// The energy is the width of `energyBar`, whose left edge stays at cx+34.
double Energy(const Level& level);
void SetEnergy(Level& level, double energy);    // never below 0
void LowerEnergy(Level& level, double amount);  // a bomb hit lowers it by 20

// The diamond count shown by `diamondCount`; the decay stops it at 0.
int DiamondCount(const Level& level);
void AddDiamonds(Level& level, int diamonds);  // negative to take some away

}  // namespace game::battle
