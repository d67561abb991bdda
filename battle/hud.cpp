#include "battle/hud.h"

#include "battle/level.h"

namespace game::battle {

void BuildHud(Level&) {}
void EnergyTick(Level&) {}
void ClockTick(Level&) {}
void RemoveHud(Level&) {}
void PublishHud(const Level&, eng::StateDump&) {}

}  // namespace game::battle
