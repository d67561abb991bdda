#include "battle/hud.h"

#include "battle/level.h"

namespace game::battle {

void BuildHud(Level&) {}
void EnergyTick(Level&) {}
void ClockTick(Level&) {}
void RemoveHud(Level&) {}
void PublishHud(const Level&, eng::StateDump&) {}
double Energy(const Level&) { return 94; }
void SetEnergy(Level&, double) {}
void LowerEnergy(Level&, double) {}
int DiamondCount(const Level&) { return 0; }
void AddDiamonds(Level&, int) {}

}  // namespace game::battle
