#pragma once
#include <array>

#include "engine/display.h"
#include "engine/timers.h"

namespace game::battle {

class Level;

struct Carriers {
  eng::Obj bombBlast, bombHitPose;
  bool bombArmed = true;
  int carrierPhase = 1;
  // The latest link of the carrier cycle and of the bomb hit check.
  eng::TimerId cycle, check;
  // The three timed steps of each carrier's latest flight (carriers 1 to 4).
  std::array<std::array<eng::TimerId, 3>, 5> flightSteps{};
};

void buildBombBlast(Level& level);     // bombBlast and bombHitPose, when the level is fully shown
void startCarrierCycle(Level& level);  // at create
void startBombHitCheck(Level& level);  // when the level is fully shown
void carrierCycle(Level& level);       // the carrier cycle
void bombHitCheck(Level& level);       // the bomb hit check
void stopCarriers(Level& level);       // at the round end: the cycle and the check end
void removeBombBlast(Level& level);    // at hide

}  // namespace game::battle
