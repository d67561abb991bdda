#include "battle/firing.h"

#include <memory>

#include "battle/level.h"

namespace game::battle {

namespace {

using eng::Obj;
constexpr double cx = Level::cx, cy = Level::cy;

// A bullet with its flight timers, by `bulletSide`. A bullet kills only
// while it flies: from the start of its outward leg until it is back at rest.
struct ShotLeg {
  Obj Level::*bullet;
  bool Level::*flying;
  ShotTimers Shots::*timers;
};
const ShotLeg kLegs[] = {
    {&Level::rightBullet, &Level::rightBulletFlying, &Shots::rightBullet},
    {&Level::leftBullet, &Level::leftBulletFlying, &Shots::leftBullet},
};
const ShotLeg& legOf(int bulletSide) { return kLegs[bulletSide == 2 ? 1 : 0]; }

ShotTimers& timersOf(Level& lv, const ShotLeg& leg) { return lv.shots.*leg.timers; }

// Whether this bullet has ever set out.
bool hasFlown(Level& lv, const ShotLeg& leg) {
  const ShotTimers& t = timersOf(lv, leg);
  return t.out && t.back;
}

void cancelLegs(Level& lv, const ShotLeg& leg) {
  lv.engine.timers.cancel(timersOf(lv, leg).out);
  lv.engine.timers.cancel(timersOf(lv, leg).back);
}

void putAtRest(Level& lv, const ShotLeg& leg) {
  const Obj& bullet = lv.*leg.bullet;
  bullet->x = cx;
  bullet->y = cy + 100;
  lv.*leg.flying = false;
}

// Where the tracer flies for each aim pose: its out point relative to the
// shot target, and the y of its back point at the gun (x is cx).
struct TracerPath {
  double outDx, outDy, backDy;
};
// clang-format off
const TracerPath kTracerPaths[] = {
  {},               // poses count from 1
  {0,    50,  116}, // 1 left, low
  {0,    -30, 104}, // 2 left, high
  {-150, 0,   104}, // 3 over the top, far left
  {0,    0,   104}, // 4 over the top, near left
  {0,    0,   104}, // 5 over the top, near right
  {150,  0,   104}, // 6 over the top, far right
  {0,    100, 116}, // 7 right, low
  {0,    50,  104}, // 8 right, high
};
// clang-format on

// One turn of the gunshot sound loop; it runs again every 100 ms until
// the loop is stopped.
void gunLoop(Level& lv) {
  stopGunLoop(lv);
  lv.play("Shooting");
  lv.shots.gunLoop = lv.after(100, [&lv] { gunLoop(lv); });
}

void recoil(Level& lv, int facing) {
  const double back = facing == 2 ? 1 : -1;  // the gun kicks away from the aim
  lv.after(10, [&lv, back] { lv.tween(lv.gunmanGun, {.time = 100, .x = cx + back * 28}); });
  lv.after(110, [&lv, back] { lv.tween(lv.gunmanGun, {.time = 100, .x = cx + back * 34}); });
}

void flashBlink(Level& lv) {
  lv.after(10, [&lv] { lv.tween(lv.muzzleFlash, {.time = 100, .alpha = 1}); });
  lv.after(110, [&lv] { lv.tween(lv.muzzleFlash, {.time = 100, .alpha = 0}); });
}

void tracerFlight(Level& lv, int aimPose) {
  const TracerPath path = kTracerPaths[aimPose];
  lv.after(10, [&lv, path] {
    lv.tween(lv.tracer[1],
             {.time = 50, .x = lv.shotTargetX + path.outDx, .y = lv.shotTargetY + path.outDy, .alpha = 1});
  });
  lv.after(60, [&lv, path] { lv.tween(lv.tracer[1], {.time = 50, .x = cx, .y = cy + path.backDy, .alpha = 0}); });
}

// The bullet reads the shot target when it sets out. If its return leg has
// not begun by the time it arrives (the leg was cancelled by a release, or
// waits while the aim knob moves), it goes back to rest at once: a bullet
// left out at the target would kill whatever walked into it unseen.
void bulletFlight(Level& lv, const ShotLeg& leg) {
  const Obj bullet = lv.*leg.bullet;
  auto returning = std::make_shared<bool>(false);
  ShotTimers& timers = timersOf(lv, leg);
  timers.out = lv.after(10, [&lv, &leg, bullet, returning] {
    lv.*leg.flying = true;
    auto arrived = [&lv, &leg, returning] {
      if (!*returning) putAtRest(lv, leg);
    };
    lv.tween(bullet, {.time = 50, .x = lv.shotTargetX, .y = lv.shotTargetY, .onComplete = arrived});
  });
  timers.back = lv.after(60, [&lv, &leg, bullet, returning] {
    *returning = true;
    lv.tween(bullet, {.time = 50, .x = cx, .y = cy + 100, .onComplete = [&lv, &leg] {
                        lv.*leg.flying = false;
                        shotCycle(lv);
                      }});
  });
}

void firePressed(Level& lv) {
  if (!lv.fireEnabled) return;
  gunLoop(lv);
  if (lv.variant) lv.variant->firePressed(lv);
  lv.firing = true;
  for (const ShotLeg& leg : kLegs) putAtRest(lv, leg);
  lv.muzzleFlash->alpha = 1;
  lv.tracer[1]->alpha = 1;
  shotCycle(lv);
}

void fireReleased(Level& lv) {
  stopGunLoop(lv);
  for (const ShotLeg& leg : kLegs) {
    if (!hasFlown(lv, leg)) continue;
    cancelLegs(lv, leg);
    lv.firing = false;
    putAtRest(lv, leg);
    lv.muzzleFlash->alpha = 0;
  }
  lv.diamondPop->alpha = 0;
}

}  // namespace

bool fireButtonTouch(Level& lv, const eng::TouchEvent& event) {
  std::set<int>& holders = lv.shots.fireHolders;
  switch (event.phase) {
    case eng::TouchPhase::Began:
      if (lv.round.paused) break;  // behind the pause menu; a finger may still lift
      lv.engine.input.setFocus(lv.fireButton.get(), event.id);
      if (holders.insert(event.id).second && holders.size() == 1) firePressed(lv);
      break;
    case eng::TouchPhase::Moved:
      break;
    case eng::TouchPhase::Ended:
    case eng::TouchPhase::Cancelled:
      if (holders.erase(event.id) == 0) break;
      lv.engine.input.setFocus(nullptr, event.id);
      if (holders.empty()) fireReleased(lv);
      break;
  }
  // The button looks pressed while a touch holds it.
  lv.fireButton->image = holders.empty() ? "firebutton.png" : "firebuttonover.png";
  return true;
}

void aimReleased(Level& lv) {
  if (lv.shots.fireHolders.empty() || lv.round.paused) return;
  fireReleased(lv);
  firePressed(lv);
}

void shotCycle(Level& lv) {
  if (!lv.firing) {
    for (const ShotLeg& leg : kLegs) {
      if (hasFlown(lv, leg)) cancelLegs(lv, leg);
    }
    return;
  }
  // The pose, the way he faces and the bullet are those of the moment the
  // cycle starts; the target is read 10 ms later, as the shot leaves.
  const int aimPose = lv.aimPose, facing = lv.facing;
  const ShotLeg& leg = legOf(lv.bulletSide);
  lv.tracer[1]->alpha = 1;
  recoil(lv, facing);
  flashBlink(lv);
  tracerFlight(lv, aimPose);
  bulletFlight(lv, leg);
}

void pauseShotTimers(Level& lv) {
  for (const ShotLeg& leg : kLegs) {
    if (!hasFlown(lv, leg)) continue;
    lv.engine.timers.pause(timersOf(lv, leg).out);
    lv.engine.timers.pause(timersOf(lv, leg).back);
    putAtRest(lv, leg);
  }
}

void resumeShotTimers(Level& lv) {
  for (const ShotLeg& leg : kLegs) {
    if (!hasFlown(lv, leg)) continue;
    lv.engine.timers.resume(timersOf(lv, leg).out);
    lv.engine.timers.resume(timersOf(lv, leg).back);
  }
}

void stopGunLoop(Level& lv) { lv.engine.timers.cancel(lv.shots.gunLoop); }

void cancelShotTimers(Level& lv) {
  for (const ShotLeg& leg : kLegs) cancelLegs(lv, leg);
}

}  // namespace game::battle
