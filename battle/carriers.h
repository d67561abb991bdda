#pragma once
#include "engine/display.h"

namespace game::battle {

class Level;

struct Carriers {
  eng::Obj bombBlast, bombHitPose;
};

void BuildBombBlast(Level& level);     // bombBlast and bombHitPose, when the level is fully shown
void BombDownAction(Level& level);     // the carrier cycle
void BombDownActionTwo(Level& level);  // the bomb hit check
void RemoveBombBlast(Level& level);    // at hide

}  // namespace game::battle
