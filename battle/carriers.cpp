#include "battle/carriers.h"

#include "battle/level.h"
#include "battle/round_end.h"

namespace game::battle {

namespace {

using eng::Obj;
constexpr double cx = Level::cx, cy = Level::cy;

// One carrier's flight and the gunman it can hit. Offsets are from cx and cy.
struct Flight {
  bool straight;        // straight down: only y moves, x never changes
  double endDx, endDy;  // where the 8000 ms flight ends (endDx unused when straight)
  double headDx;        // where the gunman's head must stand to be hit
  double windowLow, windowHigh;
};
// clang-format off
const Flight kFlights[] = {
  {},                                   // carriers count from 1
  {true,  0,    400, -40, 40, 120},     // 1: down the left of centre
  {true,  0,    400,  40, 40, 120},     // 2: down the right of centre
  {false, 120,  250, -40, 50, 120},     // 3: from the top left corner across
  {false, -120, 250,  40, 50, 120},     // 4: from the top right corner across
};
// clang-format on

constexpr eng::Ms kFlightTime = 8000;
constexpr eng::Ms kCycle = 12000;
constexpr eng::Ms kCheckEvery = 60;
constexpr eng::Ms kHitPoseTime = 500;

double restX(const Level& lv, int k) {
  const double rest[] = {0, cx - 50, cx + 50, lv.L - 50, lv.R - 50};
  return rest[k];
}

void setAlpha(const Obj& o, double alpha) {
  if (o) o->alpha = alpha;
}

void showGunman(Level& lv, double alpha) {
  for (const Obj* part : {&lv.gunmanHead, &lv.gunmanGun, &lv.gunmanBody}) setAlpha(*part, alpha);
}

// The three timed steps of carrier k's flight.
void startFlight(Level& lv, int k) {
  const Flight& f = kFlights[k];
  auto& steps = lv.carriers.flightSteps[std::size_t(k)];
  steps[0] = lv.after(10, [&lv, k, f] {
    const Obj& c = lv.bombCarriers[k];
    if (f.straight) {
      lv.tween(c, {.time = kFlightTime, .y = cy + f.endDy});
    } else {
      lv.tween(c, {.time = kFlightTime, .x = cx + f.endDx, .y = cy + f.endDy});
    }
  });
  steps[1] = lv.after(9000, [&lv, k, f] {
    lv.play("BirdSound");
    const Obj& c = lv.bombCarriers[k];
    c->y = lv.T - 50;
    if (!f.straight) c->x = restX(lv, k);
    lv.carriers.carrierPhase = lv.carriers.carrierPhase % 4 + 1;
  });
  steps[2] = lv.after(10000, [&lv] { lv.carriers.bombArmed = true; });
}

bool bombStrikes(Level& lv, int k) {
  const Flight& f = kFlights[k];
  const Obj& c = lv.bombCarriers[k];
  return lv.carriers.bombArmed && lv.gunmanHead && lv.gunmanHead->x == cx + f.headDx && c->y >= cy + f.windowLow &&
         c->y <= cy + f.windowHigh;
}

// Carrier k's bomb goes off over the gunman.
void bombHit(Level& lv, int k) {
  lv.play("BombSound");
  lv.carriers.bombArmed = false;
  setAlpha(lv.gunmanPoof, 0);
  lv.round.hit(lv.profile.bombDamage);
  drawRound(lv);
  lv.after(0, [&lv, k] {
    const Obj& c = lv.bombCarriers[k];
    c->alpha = 0;
    if (const Obj& blast = lv.carriers.bombBlast) {
      blast->alpha = 1;
      blast->x = c->x;
      blast->y = c->y;
      blast->setSequence("BlastAnim");
      blast->play();
    }
    if (const Obj& pose = lv.carriers.bombHitPose) {
      pose->alpha = 1;
      pose->xScale = k % 2 == 0 ? -1 : 1;  // carriers 2 and 4 come from the right of centre
    }
    showGunman(lv, 0);
  });
  lv.after(kHitPoseTime, [&lv] {
    setAlpha(lv.carriers.bombHitPose, 0);
    showGunman(lv, 1);
  });
}

}  // namespace

void buildBombBlast(Level& lv) {
  Carriers& c = lv.carriers;
  c.bombBlast = lv.scene.sprite({"explosjon3.png", 128, 128, 16, 2}, {{"BlastAnim", 1, 16, 1000, 1}});
  c.bombBlast->name = "bombBlast";
  c.bombBlast->tag = "GroundBlasg";
  c.bombBlast->x = cx;
  c.bombBlast->y = cy;
  c.bombBlast->xScale = c.bombBlast->yScale = 1.4;
  c.bombBlast->alpha = 0;
  c.bombHitPose = lv.scene.image("bombhited.png", eng::Size{90, 108});
  c.bombHitPose->name = "bombHitPose";
  c.bombHitPose->x = cx;
  c.bombHitPose->y = cy + 106;
  c.bombHitPose->alpha = 0;
}

void startCarrierCycle(Level& lv) {
  lv.after(22000, [&lv] { carrierCycle(lv); });
}

void startBombHitCheck(Level& lv) {
  lv.after(22000, [&lv] { bombHitCheck(lv); });
}

void carrierCycle(Level& lv) {
  if (lv.round.ended()) return;
  lv.carriers.cycle = lv.after(kCycle, [&lv] { carrierCycle(lv); });
  // All four are shown; alphas above 1 draw as fully opaque.
  for (int k = 1; k <= 4; ++k) lv.bombCarriers[k]->alpha = k;
  startFlight(lv, lv.carriers.carrierPhase);
}

void bombHitCheck(Level& lv) {
  if (lv.round.ended()) return;
  lv.carriers.check = lv.after(kCheckEvery, [&lv] { bombHitCheck(lv); });
  for (int k = 1; k <= 4; ++k) {
    if (bombStrikes(lv, k)) bombHit(lv, k);
  }
}

void stopCarriers(Level& lv) {
  lv.engine.timers.cancel(lv.carriers.check);
  lv.engine.timers.cancel(lv.carriers.cycle);
}

void removeBombBlast(Level& lv) {
  for (Obj* o : {&lv.carriers.bombBlast, &lv.carriers.bombHitPose}) {
    if (*o) (*o)->removeSelf();
  }
}

}  // namespace game::battle
