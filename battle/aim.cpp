#include "battle/aim.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "battle/firing.h"
#include "battle/level.h"

namespace game::battle {

namespace {

using eng::Obj;
constexpr double cx = Level::cx, cy = Level::cy;
constexpr double kStep = 5;  // one marker step, whatever the finger's travel

// The gunman's eight aim poses. Offsets are from cx (x) and cy (y); the body
// and the head share their x. An empty flash y leaves the flash where it is.
struct Pose {
  double turn;  // rotation of head, gun and muzzle flash
  double bodyDx;
  double gunDx;
  std::optional<double> flashDy;
};
// clang-format off
const Pose kPoses[] = {
  {},                  // poses count from 1
  {0,   40,  31,  113}, // 1 left, low
  {20,  40,  31,  99},  // 2 left, high
  {20,  40,  31,  {}},  // 3 over the top, far left
  {20,  40,  31,  {}},  // 4 over the top, near left
  {-20, -40, -31, {}},  // 5 over the top, near right
  {-20, -40, -31, {}},  // 6 over the top, far right
  {0,   -40, -31, 113}, // 7 right, low
  {-20, -40, -31, 99},  // 8 right, high
};

// The pose rules: a band of a marker's position (an offset from cx or cy)
// gives a pose and the tracer's rotation. A position in no band changes nothing.
struct PoseBand {
  double from, to;
  int pose;
  double tracerRotation;
};
const PoseBand kLeftRule[] = {   // y of leftAimMarker
  {20, 69, 2, 16},
  {70, 135, 1, 0},
};
const PoseBand kTopRule[] = {    // x of topAimMarker
  {-160, -80, 3, 40},
  {-79,  -1,  4, 60},
  {0,    79,  5, 115},
  {80,   160, 6, 130},
};
const PoseBand kRightRule[] = {  // y of rightAimMarker
  {20,  69,  8, 150},
  {70,  123, 7, 180},
  {124, 135, 7, 200},
};
// clang-format on

bool within(double v, double from, double to) { return v >= from && v <= to; }

void applyPose(Level& lv, int pose, double tracerRotation) {
  const Pose& p = kPoses[pose];
  lv.aimPose = pose;
  lv.tracer[1]->rotation = tracerRotation;
  for (const Obj& o : {lv.gunmanHead, lv.gunmanGun, lv.muzzleFlash}) o->rotation = p.turn;
  lv.gunmanBody->x = lv.gunmanHead->x = cx + p.bodyDx;
  lv.gunmanGun->x = cx + p.gunDx;
  if (p.flashDy) lv.muzzleFlash->y = cy + *p.flashDy;
}

std::span<const PoseBand> ruleOf(AimMarker marker) {
  switch (marker) {
    case AimMarker::Left:
      return kLeftRule;
    case AimMarker::Top:
      return kTopRule;
    case AimMarker::Right:
      break;
  }
  return kRightRule;
}

void applyPoseRule(Level& lv, AimMarker marker, double offset) {
  if (const auto choice = poseAt(marker, offset)) applyPose(lv, choice->pose, choice->tracerRotation);
}

void setShotTarget(Level& lv, double x, double y) {
  lv.shotTargetX = x;
  lv.shotTargetY = y;
}

void showOnly(Level& lv, const Obj& marker) {
  for (const Obj& m : {lv.leftAimMarker, lv.topAimMarker, lv.rightAimMarker}) m->alpha = m == marker ? 1 : 0;
}

void place(const Obj& o, double x, double y) {
  o->x = x;
  o->y = y;
}

// A zone's direction latch. A move against `step` (+1 rightward, -1 leftward)
// sets the latch to the other value; a move along it, or none, takes the step
// while the latch holds `stepping`.
bool latchSteps(double x, double lastKnobX, bool& latch, bool stepping, int step) {
  if (step > 0 ? x < lastKnobX : x > lastKnobX) latch = !stepping;
  return (step > 0 ? x >= lastKnobX : x <= lastKnobX) && latch == stepping;
}

// A side marker's step: up (-5) or down (+5), unless it is at that end
// already; the pose rule applies either way.
void stepSideMarker(Level& lv, const Obj& marker, double dy, double targetDx, double targetDy, AimMarker which,
                    double x) {
  if (dy < 0 ? marker->y >= cy + 20 : marker->y <= cy + 130) {
    marker->y += dy;
    setShotTarget(lv, marker->x + targetDx, marker->y + targetDy);
  }
  applyPoseRule(lv, which, marker->y - cy);
  lv.aim.lastKnobX = x;
}

void stepTopMarker(Level& lv, double dx, double x) {
  const Obj& m = lv.topAimMarker;
  m->x += dx;
  setShotTarget(lv, x < lv.R - 110 ? m->x - 50 : m->x + 50, m->y - 120);
  const bool outOfRange = dx < 0 ? m->x < cx - 160 : (m->x > cx + 160 || m->x < cx - 160);
  if (outOfRange) m->alpha = 0;
  applyPoseRule(lv, AimMarker::Top, m->x - cx);
  lv.aim.lastKnobX = x;
}

bool inLeftZone(const Level& lv, double x) { return within(x, lv.R - 174, lv.R - 144); }
bool inTopZone(const Level& lv, double x) { return within(x, lv.R - 143, lv.R - 74); }
bool inRightZone(const Level& lv, double x) { return within(x, lv.R - 73, lv.R - 50); }

void enterLeftZone(Level& lv) {
  showOnly(lv, lv.leftAimMarker);
  place(lv.topAimMarker, cx - 160, cy + 20);
}

void enterTopZone(Level& lv) {
  showOnly(lv, lv.topAimMarker);
  place(lv.leftAimMarker, cx - 160, cy + 15);
  place(lv.rightAimMarker, cx + 160, cy + 15);
}

void enterRightZone(Level& lv) {
  showOnly(lv, lv.rightAimMarker);
  place(lv.topAimMarker, cx + 160, cy + 15);
}

void leftZoneRising(Level& lv, double x) {
  if (!inLeftZone(lv, x)) return;
  enterLeftZone(lv);
  if (latchSteps(x, lv.aim.lastKnobX, lv.aim.leftZoneLatch, true, +1))
    stepSideMarker(lv, lv.leftAimMarker, -kStep, -150, -50, AimMarker::Left, x);
}

void leftEnd(Level& lv, double x) {
  if (x > lv.R - 172) return;
  lv.leftAimMarker->y = cy + 130;
  setShotTarget(lv, lv.leftAimMarker->x - 150, cy + 130);
}

void leftZoneFalling(Level& lv, double x) {
  if (!inLeftZone(lv, x)) return;
  enterLeftZone(lv);
  if (latchSteps(x, lv.aim.lastKnobX, lv.aim.leftZoneLatch, false, -1))
    stepSideMarker(lv, lv.leftAimMarker, +kStep, -150, -50, AimMarker::Left, x);
}

void topZoneLeftward(Level& lv, double x) {
  if (!inTopZone(lv, x)) return;
  enterTopZone(lv);
  if (latchSteps(x, lv.aim.lastKnobX, lv.aim.topZoneLatch, true, -1)) stepTopMarker(lv, -kStep, x);
}

void topZoneRightward(Level& lv, double x) {
  if (!inTopZone(lv, x)) return;
  enterTopZone(lv);
  if (latchSteps(x, lv.aim.lastKnobX, lv.aim.topZoneLatch, false, +1)) stepTopMarker(lv, +kStep, x);
}

void hideTopBeyondLeft(Level& lv, double x) {
  if (x < lv.R - 110 && lv.topAimMarker->x < cx - 160) lv.topAimMarker->alpha = 0;
}

// the shot goes level with the right marker.
void nearRightEnd(Level& lv, double x) {
  if (x == lv.R - 54) setShotTarget(lv, lv.rightAimMarker->x + 150, lv.rightAimMarker->y);
}

// The centre band: the aim straight up, the gunman in his right-facing stance;
// the pose and the tracer keep what they were.
void centreBand(Level& lv, double x) {
  if (!within(x, lv.R - 111, lv.R - 106)) return;
  lv.topAimMarker->x = cx;
  setShotTarget(lv, cx, lv.topAimMarker->y - 120);
  lv.gunmanBody->x = lv.gunmanHead->x = cx - 40;
  lv.gunmanGun->x = cx - 31;
  for (const Obj& o : {lv.gunmanHead, lv.gunmanGun, lv.muzzleFlash}) o->rotation = -20;
}

void rightEnd(Level& lv, double x) {
  if (x == lv.R - 50 || x == lv.R - 51) setShotTarget(lv, lv.rightAimMarker->x + 150, lv.rightAimMarker->y - 30);
}

void rightZoneFalling(Level& lv, double x) {
  if (!inRightZone(lv, x)) return;
  enterRightZone(lv);
  if (latchSteps(x, lv.aim.lastKnobX, lv.aim.rightZoneLatch, true, +1))
    stepSideMarker(lv, lv.rightAimMarker, +kStep, 150, -100, AimMarker::Right, x);
}

void rightZoneRising(Level& lv, double x) {
  if (!inRightZone(lv, x)) return;
  enterRightZone(lv);
  if (latchSteps(x, lv.aim.lastKnobX, lv.aim.rightZoneLatch, false, -1))
    stepSideMarker(lv, lv.rightAimMarker, -kStep, 150, -100, AimMarker::Right, x);
}

void face(Level& lv, int facing, double flashX, double gunX) {
  lv.facing = facing;
  for (const Obj& o : {lv.gunmanHead, lv.gunmanBody, lv.gunmanGun, lv.muzzleFlash}) o->xScale = facing == 2 ? -1 : 1;
  lv.muzzleFlash->x = flashX;
  lv.gunmanGun->x = gunX;
}

// The way he faces and the bullet that flies follow the top marker's side.
void facingAndBulletSide(Level& lv) {
  const double topX = lv.topAimMarker->x;
  if (within(topX, cx, cx + 170)) face(lv, 1, cx + 10, cx - 31);
  if (within(topX, cx - 170, cx - 1)) face(lv, 2, cx - 10, cx + 31);
  if (topX < cx - 1) lv.bulletSide = 2;
  if (topX > cx) lv.bulletSide = 1;
}

bool holdsTouch(Level& lv, const eng::TouchEvent& e) { return lv.engine.input.focus(e.id) == lv.aimKnob.get(); }

void knobGrabbed(Level& lv, const eng::TouchEvent& e) {
  lv.firing = false;
  lv.aimKnob->toFront();
  lv.engine.input.setFocus(lv.aimKnob.get(), e.id);
  lv.aim.grabOffset = e.x - lv.aimKnob->x;
}

// One unit of the knob's travel: every check runs, in this order; later
// ones overwrite what earlier ones set.
void knobStep(Level& lv, double x) {
  lv.aimKnob->x = x;
  if (within(lv.topAimMarker->x, cx - 165, cx + 165)) lv.muzzleFlash->y = cy + 99;
  leftZoneRising(lv, x);
  leftEnd(lv, x);
  leftZoneFalling(lv, x);
  topZoneLeftward(lv, x);
  topZoneRightward(lv, x);
  hideTopBeyondLeft(lv, x);
  nearRightEnd(lv, x);
  centreBand(lv, x);
  rightEnd(lv, x);
  rightZoneFalling(lv, x);
  rightZoneRising(lv, x);
  facingAndBulletSide(lv);
}

// A move holds the shots, then carries the knob toward the finger one whole
// unit of travel at a time, as the aim keys do: the same drag gives the same
// aim however many move events the device sends for it. A part of a unit
// stays owed until a later event makes it whole.
void knobMoved(Level& lv, const eng::TouchEvent& e) {
  pauseShotTimers(lv);
  if (lv.variant) lv.variant->aimMoved(lv);
  stopGunLoop(lv);
  if (lv.variant) lv.variant->aimMovedAfterGunLoop(lv);
  lv.firing = false;
  const double target = std::clamp(e.x - lv.aim.grabOffset, lv.aim.knobMinX, lv.aim.knobMaxX);
  for (double owed = target - lv.aimKnob->x; std::abs(owed) >= 1; owed = target - lv.aimKnob->x) {
    knobStep(lv, lv.aimKnob->x + (owed > 0 ? 1 : -1));
  }
}

void knobReleased(Level& lv, const eng::TouchEvent& e) {
  resumeShotTimers(lv);
  lv.engine.input.setFocus(nullptr, e.id);
  aimReleased(lv);
}

}  // namespace

bool aimKnobTouch(Level& lv, const eng::TouchEvent& event) {
  switch (event.phase) {
    // Behind the pause menu the aim stands still; a finger may still lift.
    case eng::TouchPhase::Began:
      if (!lv.round.paused) knobGrabbed(lv, event);
      break;
    case eng::TouchPhase::Moved:
      if (holdsTouch(lv, event) && !lv.round.paused) knobMoved(lv, event);
      break;
    case eng::TouchPhase::Ended:
    case eng::TouchPhase::Cancelled:
      if (holdsTouch(lv, event)) knobReleased(lv, event);
      break;
  }
  return true;
}

std::optional<PoseChoice> poseAt(AimMarker marker, double offset) {
  for (const PoseBand& band : ruleOf(marker)) {
    if (within(offset, band.from, band.to)) return PoseChoice{band.pose, band.tracerRotation};
  }
  return std::nullopt;
}

}  // namespace game::battle
