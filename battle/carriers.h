#pragma once
#include "engine/display.h"

namespace game::battle {

class Level;

struct Carriers {
  eng::Obj bombBlast, bombHitPose;
  bool bombArmed = true;
  int carrierPhase = 1;
};

void BuildBombBlast(Level& level);   // bombBlast and bombHitPose, when the level is fully shown
void CarrierCycle(Level& level);     // the carrier cycle
void BombHitCheck(Level& level);     // the bomb hit check
void RemoveBombBlast(Level& level);  // at hide

}  // namespace game::battle
