#pragma once
#include "engine/input.h"

namespace game::battle {

class Level;

// The touch handler of the fire button: a press starts the gunshot sound loop
// and a chain of shot cycles, a release over the button ends them. It never
// captures the touch, so a finger that slides off before lifting releases
// nothing.
bool FireButtonTouch(Level& level, const eng::TouchEvent& event);

// One shot: the bullet of the current side flies out to the shot target in
// 50 ms and back in 50 ms, the tracer flies along the aim pose's path, the
// gun recoils and the muzzle flash blinks. The bullet's return starts the
// next cycle while `firing` holds.
void ShotCycle(Level& level);

// What a move of the aim knob does to the shots: the bullets' pending legs
// wait and both bullets go back to rest; the gunshot sound loop stops.
void PauseShotTimers(Level& level);
void ResumeShotTimers(Level& level);
void StopGunLoop(Level& level);

}  // namespace game::battle
