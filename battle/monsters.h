#pragma once

namespace game::battle {

class Level;

// The two spawners and the loops that keep the monster streams moving.
void EnamyLeftSide(Level& level);
void EnamyRightSide(Level& level);
void MonsterCrossing(Level& level);
void FallenCleanupLeft(Level& level);
void FallenCleanupRight(Level& level);
// Hides every monster still held in either list and moves it to x = cx+2000.
void ParkAllMonsters(Level& level);

}  // namespace game::battle
