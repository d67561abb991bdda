#pragma once
#include <optional>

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

// The three aim markers, and the pose each one's place gives: a band of its
// offset (from cy for the side markers, from cx for the top one) gives one
// of the eight poses and the tracer's rotation; a place in no band, nothing.
enum class AimMarker { Left, Top, Right };
struct PoseChoice {
  int pose;
  double tracerRotation;
};
std::optional<PoseChoice> poseAt(AimMarker marker, double offset);

// The touch handler of the aim knob; always reports the touch handled.
bool aimKnobTouch(Level& level, const eng::TouchEvent& event);

}  // namespace game::battle
