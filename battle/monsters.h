#pragma once
#include "battle/level_list.h"
#include "engine/display.h"
#include "engine/timers.h"

namespace game::battle {

class Level;

// The spawners' lanes and the cleanup loops' pending removals.
struct Monsters {
  int leftLane = 0, rightLane = 0;                 // the lanes of the latest spawns
  List<eng::TimerId> leftRemovals, rightRemovals;  // the pending removal of each fallen monster, by spawn number
};

// The physics crowd every monster body belongs to.
constexpr int kMonsterCrowd = 1;

// The two spawners: each spawns a monster on a random lane over its side's
// ledges, walks it off toward the centre and, when the walk ends, calls
// itself again while `spawning` holds.
void runLeftSpawner(Level& level);
void runRightSpawner(Level& level);

// The three loops that run every 50 ms from the round start: monsters on the
// floor are carried across and turned round; fallen ones are removed.
void monsterCrossing(Level& level);
void fallenCleanupLeft(Level& level);
void fallenCleanupRight(Level& level);

// A monster of the left (right) stream that touched a wall body of the far
// side bumps up 15 units and back.
void wallHopLeft(Level& level, const eng::Obj& monster);
void wallHopRight(Level& level, const eng::Obj& monster);

// A killed monster of the left (right) stream is hidden and parked far below
// the stage, where it falls until the cleanup loop removes it. Parked
// monsters fall through one another, so the parking place never piles up;
// they still meet everything else.
void parkKilledLeft(Level& level, const eng::Obj& monster);
void parkKilledRight(Level& level, const eng::Obj& monster);

// Hides every monster still held in either list and parks it at x = cx+2000.
void parkAllMonsters(Level& level);
// At the round's end: every monster goes, body and all, and nothing brings one
// back (their runs, hops and loops find nothing left to move).
void clearAllMonsters(Level& level);

}  // namespace game::battle
