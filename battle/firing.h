#pragma once
#include <set>

#include "engine/input.h"
#include "engine/timers.h"

namespace game::battle {

class Level;

// The timers of the shots. A bullet's two legs: `out` from the gun to the
// shot target, `back` from the target to rest. A handle stays set once its
// leg has been started, so a bullet that has flown keeps its handles.
struct ShotTimers {
  eng::TimerId out, back;
};
struct Shots {
  ShotTimers rightBullet, leftBullet;
  eng::TimerId gunLoop;       // the gunshot sound, every 100 ms
  std::set<int> fireHolders;  // the touches holding the fire button (a finger, the mouse, the keys)
};

// The touch handler of the fire button: a press starts the gunshot sound loop
// and a chain of shot cycles, and the button holds its touch until it lifts,
// wherever it lifts; the shots end when the last touch holding it lifts.
bool fireButtonTouch(Level& level, const eng::TouchEvent& event);
// The aim has been let go: while anything holds the fire button, the shots
// start again along the new aim, as a finger lifted and pressed again would.
void aimReleased(Level& level);

// One shot: the bullet of the current side flies out to the shot target in
// 50 ms and back in 50 ms, the tracer flies along the aim pose's path, the
// gun recoils and the muzzle flash blinks. The bullet's return starts the
// next cycle while `firing` holds.
void shotCycle(Level& level);

// What a move of the aim knob does to the shots: the bullets' pending legs
// wait and both bullets go back to rest; the gunshot sound loop stops.
void pauseShotTimers(Level& level);
void resumeShotTimers(Level& level);
void stopGunLoop(Level& level);
// At the round end: the bullets' pending legs end where they are.
void cancelShotTimers(Level& level);

}  // namespace game::battle
