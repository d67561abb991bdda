#pragma once
#include "engine/input.h"

namespace game::battle {

class Level;

// The aim knob's travel and its own latches.
struct Aim {
  double knobMinX = 0, knobMaxX = 0;  // set from the right edge when the level is made
  double lastKnobX = 0;               // the last place a move was accepted; 0 before the first
  bool leftZoneLatch = true, topZoneLatch = true, rightZoneLatch = true;
  double grabOffset = 0;  // from the finger to the knob's centre at the grab
};

// The aim keys sweep the knob from end to end in about 1.5 s.
inline constexpr double kKeySweepSeconds = 1.5;

// The touch handler of the aim knob; always reports the touch handled.
bool aimKnobTouch(Level& level, const eng::TouchEvent& event);

}  // namespace game::battle
