#include "battle/aim.h"

#include <algorithm>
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

bool Within(double v, double from, double to) { return v >= from && v <= to; }

void ApplyPose(Level& lv, int pose, double tracerRotation) {
  const Pose& p = kPoses[pose];
  lv.aimPose = pose;
  lv.tracer[1]->rotation = tracerRotation;
  for (const Obj& o : {lv.gunmanHead, lv.gunmanGun, lv.muzzleFlash}) o->rotation = p.turn;
  lv.gunmanBody->x = lv.gunmanHead->x = cx + p.bodyDx;
  lv.gunmanGun->x = cx + p.gunDx;
  if (p.flashDy) lv.muzzleFlash->y = cy + *p.flashDy;
}

void ApplyPoseRule(Level& lv, std::span<const PoseBand> rule, double offset) {
  for (const PoseBand& band : rule) {
    if (Within(offset, band.from, band.to)) return ApplyPose(lv, band.pose, band.tracerRotation);
  }
}

void SetShotTarget(Level& lv, double x, double y) {
  lv.shotTargetX = x;
  lv.shotTargetY = y;
}

void ShowOnly(Level& lv, const Obj& marker) {
  for (const Obj& m : {lv.leftAimMarker, lv.topAimMarker, lv.rightAimMarker}) m->alpha = m == marker ? 1 : 0;
}

void Place(const Obj& o, double x, double y) {
  o->x = x;
  o->y = y;
}

// A zone's direction latch. A move against `step` (+1 rightward, -1 leftward)
// sets the latch to the other value; a move along it, or none, takes the step
// while the latch holds `stepping`.
bool LatchSteps(double x, double lastKnobX, bool& latch, bool stepping, int step) {
  if (step > 0 ? x < lastKnobX : x > lastKnobX) latch = !stepping;
  return (step > 0 ? x >= lastKnobX : x <= lastKnobX) && latch == stepping;
}

// A side marker's step: up (-5) or down (+5), unless it is at that end
// already; the pose rule applies either way.
void StepSideMarker(Level& lv, const Obj& marker, double dy, double targetDx, double targetDy,
                    std::span<const PoseBand> rule, double x) {
  if (dy < 0 ? marker->y >= cy + 20 : marker->y <= cy + 130) {
    marker->y += dy;
    SetShotTarget(lv, marker->x + targetDx, marker->y + targetDy);
  }
  ApplyPoseRule(lv, rule, marker->y - cy);
  lv.aim.lastKnobX = x;
}

void StepTopMarker(Level& lv, double dx, double x) {
  const Obj& m = lv.topAimMarker;
  m->x += dx;
  SetShotTarget(lv, x < lv.R - 110 ? m->x - 50 : m->x + 50, m->y - 120);
  const bool outOfRange = dx < 0 ? m->x < cx - 160 : (m->x > cx + 160 || m->x < cx - 160);
  if (outOfRange) m->alpha = 0;
  ApplyPoseRule(lv, kTopRule, m->x - cx);
  lv.aim.lastKnobX = x;
}

bool InLeftZone(const Level& lv, double x) { return Within(x, lv.R - 174, lv.R - 144); }
bool InTopZone(const Level& lv, double x) { return Within(x, lv.R - 143, lv.R - 74); }
bool InRightZone(const Level& lv, double x) { return Within(x, lv.R - 73, lv.R - 50); }

void EnterLeftZone(Level& lv) {
  ShowOnly(lv, lv.leftAimMarker);
  Place(lv.topAimMarker, cx - 160, cy + 20);
}

void EnterTopZone(Level& lv) {
  ShowOnly(lv, lv.topAimMarker);
  Place(lv.leftAimMarker, cx - 160, cy + 15);
  Place(lv.rightAimMarker, cx + 160, cy + 15);
}

void EnterRightZone(Level& lv) {
  ShowOnly(lv, lv.rightAimMarker);
  Place(lv.topAimMarker, cx + 160, cy + 15);
}

void LeftZoneRising(Level& lv, double x) {
  if (!InLeftZone(lv, x)) return;
  EnterLeftZone(lv);
  if (LatchSteps(x, lv.aim.lastKnobX, lv.aim.leftZoneLatch, true, +1))
    StepSideMarker(lv, lv.leftAimMarker, -kStep, -150, -50, kLeftRule, x);
}

void LeftEnd(Level& lv, double x) {
  if (x > lv.R - 172) return;
  lv.leftAimMarker->y = cy + 130;
  SetShotTarget(lv, lv.leftAimMarker->x - 150, cy + 130);
}

void LeftZoneFalling(Level& lv, double x) {
  if (!InLeftZone(lv, x)) return;
  EnterLeftZone(lv);
  if (LatchSteps(x, lv.aim.lastKnobX, lv.aim.leftZoneLatch, false, -1))
    StepSideMarker(lv, lv.leftAimMarker, +kStep, -150, -50, kLeftRule, x);
}

void TopZoneLeftward(Level& lv, double x) {
  if (!InTopZone(lv, x)) return;
  EnterTopZone(lv);
  if (LatchSteps(x, lv.aim.lastKnobX, lv.aim.topZoneLatch, true, -1)) StepTopMarker(lv, -kStep, x);
}

void TopZoneRightward(Level& lv, double x) {
  if (!InTopZone(lv, x)) return;
  EnterTopZone(lv);
  if (LatchSteps(x, lv.aim.lastKnobX, lv.aim.topZoneLatch, false, +1)) StepTopMarker(lv, +kStep, x);
}

void HideTopBeyondLeft(Level& lv, double x) {
  if (x < lv.R - 110 && lv.topAimMarker->x < cx - 160) lv.topAimMarker->alpha = 0;
}

// the shot goes level with the right marker.
void NearRightEnd(Level& lv, double x) {
  if (x == lv.R - 54) SetShotTarget(lv, lv.rightAimMarker->x + 150, lv.rightAimMarker->y);
}

// The centre band: the aim straight up, the gunman in his right-facing stance;
// the pose and the tracer keep what they were.
void CentreBand(Level& lv, double x) {
  if (!Within(x, lv.R - 111, lv.R - 106)) return;
  lv.topAimMarker->x = cx;
  SetShotTarget(lv, cx, lv.topAimMarker->y - 120);
  lv.gunmanBody->x = lv.gunmanHead->x = cx - 40;
  lv.gunmanGun->x = cx - 31;
  for (const Obj& o : {lv.gunmanHead, lv.gunmanGun, lv.muzzleFlash}) o->rotation = -20;
}

void RightEnd(Level& lv, double x) {
  if (x == lv.R - 50 || x == lv.R - 51) SetShotTarget(lv, lv.rightAimMarker->x + 150, lv.rightAimMarker->y - 30);
}

void RightZoneFalling(Level& lv, double x) {
  if (!InRightZone(lv, x)) return;
  EnterRightZone(lv);
  if (LatchSteps(x, lv.aim.lastKnobX, lv.aim.rightZoneLatch, true, +1))
    StepSideMarker(lv, lv.rightAimMarker, +kStep, 150, -100, kRightRule, x);
}

void RightZoneRising(Level& lv, double x) {
  if (!InRightZone(lv, x)) return;
  EnterRightZone(lv);
  if (LatchSteps(x, lv.aim.lastKnobX, lv.aim.rightZoneLatch, false, -1))
    StepSideMarker(lv, lv.rightAimMarker, -kStep, 150, -100, kRightRule, x);
}

void Face(Level& lv, int facing, double flashX, double gunX) {
  lv.facing = facing;
  for (const Obj& o : {lv.gunmanHead, lv.gunmanBody, lv.gunmanGun, lv.muzzleFlash}) o->xScale = facing == 2 ? -1 : 1;
  lv.muzzleFlash->x = flashX;
  lv.gunmanGun->x = gunX;
}

// The way he faces and the bullet that flies follow the top marker's side.
void FacingAndBulletSide(Level& lv) {
  const double topX = lv.topAimMarker->x;
  if (Within(topX, cx, cx + 170)) Face(lv, 1, cx + 10, cx - 31);
  if (Within(topX, cx - 170, cx - 1)) Face(lv, 2, cx - 10, cx + 31);
  if (topX < cx - 1) lv.bulletSide = 2;
  if (topX > cx) lv.bulletSide = 1;
}

bool HoldsTouch(Level& lv, const eng::TouchEvent& e) { return lv.engine.input.focus(e.id) == lv.aimKnob.get(); }

void KnobGrabbed(Level& lv, const eng::TouchEvent& e) {
  lv.firing = false;
  lv.aimKnob->toFront();
  lv.engine.input.setFocus(lv.aimKnob.get(), e.id);
  lv.aim.grabOffset = e.x - lv.aimKnob->x;
}

// Every check runs on every move, in this order; later ones overwrite
// what earlier ones set.
void KnobMoved(Level& lv, const eng::TouchEvent& e) {
  PauseShotTimers(lv);
  if (lv.variant) lv.variant->aimMoved(lv);
  StopGunLoop(lv);
  if (lv.variant) lv.variant->aimMovedAfterGunLoop(lv);
  lv.firing = false;
  const double x = std::clamp(e.x - lv.aim.grabOffset, lv.aim.knobMinX, lv.aim.knobMaxX);
  lv.aimKnob->x = x;
  if (Within(lv.topAimMarker->x, cx - 165, cx + 165)) lv.muzzleFlash->y = cy + 99;
  LeftZoneRising(lv, x);
  LeftEnd(lv, x);
  LeftZoneFalling(lv, x);
  TopZoneLeftward(lv, x);
  TopZoneRightward(lv, x);
  HideTopBeyondLeft(lv, x);
  NearRightEnd(lv, x);
  CentreBand(lv, x);
  RightEnd(lv, x);
  RightZoneFalling(lv, x);
  RightZoneRising(lv, x);
  FacingAndBulletSide(lv);
}

void KnobReleased(Level& lv, const eng::TouchEvent& e) {
  ResumeShotTimers(lv);
  lv.engine.input.setFocus(nullptr, e.id);
}

}  // namespace

bool AimKnobTouch(Level& lv, const eng::TouchEvent& event) {
  switch (event.phase) {
    case eng::TouchPhase::Began:
      KnobGrabbed(lv, event);
      break;
    case eng::TouchPhase::Moved:
      if (HoldsTouch(lv, event)) KnobMoved(lv, event);
      break;
    case eng::TouchPhase::Ended:
    case eng::TouchPhase::Cancelled:
      if (HoldsTouch(lv, event)) KnobReleased(lv, event);
      break;
  }
  return true;
}

}  // namespace game::battle
