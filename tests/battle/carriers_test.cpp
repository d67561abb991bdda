#include "battle/carriers.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "battle/hud.h"
#include "battle/pause.h"
#include "level_fixture.h"

namespace battletest {
namespace {

using eng::Ms;
using game::battle::Level;
constexpr double cx = Level::cx, cy = Level::cy;

// Where the gunman's head stands: the side a carrier may hit, or the
// centre, which no carrier hits.
constexpr double kLeft = cx - 40, kRight = cx + 40, kNowhere = cx;

class CarrierTest : public LevelTest {
protected:
  void standAt(double x) { level().gunmanHead->x = x; }

  // Frame by frame to `until`: the runs of the carrier cycle, as (time,
  // carrier), seen by the flight timers each run stores.
  std::vector<std::pair<Ms, int>> flights(Ms until) {
    std::vector<std::pair<Ms, int>> out;
    Level& lv = level();
    eng::TimerId last[5];
    for (int k = 1; k <= 4; ++k) last[k] = lv.carriers.flightSteps[std::size_t(k)][0];
    while (now() < until) {
      step();
      for (int k = 1; k <= 4; ++k) {
        if (lv.carriers.flightSteps[std::size_t(k)][0] != last[k]) out.emplace_back(now(), k);
        last[k] = lv.carriers.flightSteps[std::size_t(k)][0];
      }
    }
    return out;
  }

  // Frame by frame until a bomb hits or `until`; the time of the hit or -1.
  Ms runToHit(Ms until) {
    while (now() < until) {
      step();
      if (!level().carriers.bombArmed) return now();
    }
    return -1;
  }

  // One frame, counting the hits: each turns `bombArmed` off. (The wall
  // blasts play the bomb sound too, so the sound does not tell.)
  void step() {
    const bool armed = level().carriers.bombArmed;
    engine->frame();
    if (armed && !level().carriers.bombArmed) ++hits_;
  }
  void run(Ms until) {
    while (now() < until) step();
  }
  int bombs() const { return hits_; }

  int hits_ = 0;
};

using Flights = std::vector<std::pair<Ms, int>>;

TEST_F(CarrierTest, CarriersFlyInTurnEveryTwelveSecondsFromTwentyTwo) {
  start("level1");
  standAt(kNowhere);
  EXPECT_EQ(flights(71000), (Flights{{22000, 1}, {34000, 2}, {46000, 3}, {58000, 4}, {70000, 1}}));
  EXPECT_EQ(bombs(), 0);
  // Birds call as each carrier is put back, 9000 ms after its run.
  const std::vector<std::string> birds = events("sound play BirdSound");
  ASSERT_EQ(birds.size(), 4u);
  EXPECT_EQ(birds[0].rfind("31000 ", 0), 0u) << birds[0];
  EXPECT_EQ(birds[3].rfind("67000 ", 0), 0u) << birds[3];
  EXPECT_EQ(level().carriers.carrierPhase, 1);
}

TEST_F(CarrierTest, FlightsEndBelowTheScreenAndReturnToRest) {
  start("level1", 1280, 600);  // a wide screen: L and R lie beyond the content area
  Level& lv = level();
  standAt(kNowhere);
  const double restX[] = {0, cx - 50, cx + 50, lv.L - 50, lv.R - 50};
  const double endX[] = {0, cx - 50, cx + 50, cx + 120, cx - 120};
  const double endY[] = {0, cy + 400, cy + 400, cy + 250, cy + 250};
  for (int k = 1; k <= 4; ++k) {
    const Ms runAt = 22000 + 12000 * (k - 1);
    run(runAt + 8500);
    EXPECT_EQ(lv.bombCarriers[k]->x, endX[k]) << "carrier " << k;
    EXPECT_EQ(lv.bombCarriers[k]->y, endY[k]) << "carrier " << k;
    EXPECT_GT(lv.bombCarriers[k]->y - lv.bombCarriers[k]->height / 2, lv.B) << "out of sight";
    run(runAt + 9000);
    EXPECT_EQ(lv.bombCarriers[k]->x, restX[k]) << "carrier " << k;
    EXPECT_EQ(lv.bombCarriers[k]->y, lv.T - 50) << "carrier " << k;
    for (int j = 1; j <= 4; ++j) EXPECT_GE(lv.bombCarriers[j]->alpha, 1) << "all shown";
  }
}

struct HitCase {
  int carrier;
  double hitSide, safeSide;
  double windowLow, windowHigh;
  double poseXScale;
};
const HitCase kHitCases[] = {
    {1, kLeft, kRight, cy + 40, cy + 120, 1},
    {2, kRight, kLeft, cy + 40, cy + 120, -1},
    {3, kLeft, kRight, cy + 50, cy + 120, 1},
    {4, kRight, kLeft, cy + 50, cy + 120, -1},
};

class CarrierHitTest : public CarrierTest, public ::testing::WithParamInterface<HitCase> {
protected:
  Ms runOf(int k) { return 22000 + 12000 * (k - 1); }
};

TEST_P(CarrierHitTest, HitsOnlyItsSideInsideItsWindow) {
  const HitCase c = GetParam();
  start("level1");
  Level& lv = level();
  standAt(kNowhere);
  run(runOf(c.carrier));
  standAt(c.hitSide);
  const Ms hit = runToHit(runOf(c.carrier) + 9000);
  ASSERT_GT(hit, 0) << "carrier " << c.carrier << " hits the gunman on its side";
  const eng::Obj carrier = lv.bombCarriers[c.carrier];
  EXPECT_GE(carrier->y, c.windowLow);
  EXPECT_LE(carrier->y, c.windowLow + 8) << "on the first check inside the window";
  EXPECT_EQ(bombs(), 1);
  EXPECT_EQ(events(std::to_string(hit) + " sound play BombSound").size(), 1u);
  EXPECT_EQ(lv.gunmanPoof->alpha, 0);

  // The next frame: the bomb goes off where the carrier is, the hit pose replaces the gunman.
  step();
  const eng::Obj blast = lv.carriers.bombBlast, pose = lv.carriers.bombHitPose;
  EXPECT_EQ(carrier->alpha, 0);
  EXPECT_EQ(blast->alpha, 1);
  EXPECT_NEAR(blast->x, carrier->x, 8);
  EXPECT_NEAR(blast->y, carrier->y, 8);
  EXPECT_TRUE(blast->isPlaying());
  EXPECT_EQ(blast->frame(), 1);
  EXPECT_EQ(pose->alpha, 1);
  EXPECT_EQ(pose->xScale, c.poseXScale);
  EXPECT_EQ(pose->x, cx);
  EXPECT_EQ(pose->y, cy + 106);
  for (const eng::Obj& part : {lv.gunmanHead, lv.gunmanGun, lv.gunmanBody}) EXPECT_EQ(part->alpha, 0);

  run(hit + 466);
  EXPECT_EQ(pose->alpha, 1) << "the pose holds for 500 ms";
  run(hit + 500);
  EXPECT_EQ(pose->alpha, 0);
  for (const eng::Obj& part : {lv.gunmanHead, lv.gunmanGun, lv.gunmanBody}) EXPECT_EQ(part->alpha, 1);
  run(hit + 1100);
  EXPECT_EQ(blast->alpha, 1) << "the blast rests on its last frame";
  EXPECT_EQ(blast->frame(), 16);
  EXPECT_FALSE(blast->isPlaying());
}

TEST_P(CarrierHitTest, MissesTheOtherSide) {
  const HitCase c = GetParam();
  start("level1");
  standAt(kNowhere);
  run(runOf(c.carrier));
  standAt(c.safeSide);
  EXPECT_EQ(runToHit(runOf(c.carrier) + 9000), -1);
  EXPECT_EQ(bombs(), 0);
}

// Stepping onto the carrier's side just before it leaves the window is a hit;
// just after, it is safe.
TEST_P(CarrierHitTest, HitsUpToItsUpperBound) {
  const HitCase c = GetParam();
  start("level1");
  Level& lv = level();
  standAt(kNowhere);
  run(runOf(c.carrier));
  const eng::Obj carrier = lv.bombCarriers[c.carrier];
  while (carrier->y <= c.windowHigh - 10) step();
  standAt(c.hitSide);
  EXPECT_GT(runToHit(runOf(c.carrier) + 9000), 0) << "still inside at " << carrier->y - cy;
  EXPECT_LE(carrier->y, c.windowHigh);
}

TEST_P(CarrierHitTest, StandingThereOnlyAfterTheWindowIsSafe) {
  const HitCase c = GetParam();
  start("level1");
  Level& lv = level();
  standAt(kNowhere);
  run(runOf(c.carrier));
  const eng::Obj carrier = lv.bombCarriers[c.carrier];
  while (carrier->y <= c.windowHigh) step();
  standAt(c.hitSide);
  EXPECT_EQ(runToHit(runOf(c.carrier) + 9000), -1);
}

INSTANTIATE_TEST_SUITE_P(EachCarrier, CarrierHitTest, ::testing::ValuesIn(kHitCases),
                         [](const auto& info) { return "Carrier" + std::to_string(info.param.carrier); });

TEST_F(CarrierTest, OneHitPerArming) {
  start("level1");
  Level& lv = level();
  standAt(kLeft);
  const Ms first = runToHit(31000);
  ASSERT_GT(first, 0);
  // Whatever the gunman does, carrier 1 cannot hit again: it is disarmed.
  for (double x : {kRight, kLeft, kRight, kLeft}) {
    standAt(x);
    run(now() + 200);
  }
  run(31966);
  EXPECT_FALSE(lv.carriers.bombArmed);
  run(32000);
  EXPECT_TRUE(lv.carriers.bombArmed) << "re-armed 10000 ms after the run";
  EXPECT_EQ(bombs(), 1);
  // Carrier 2 passes on the other side; carrier 3 comes down on his.
  standAt(kLeft);
  run(53000);
  EXPECT_EQ(bombs(), 2);
}

TEST_F(CarrierTest, ABombHitCostsTwentyEnergy) {
  start("level2");
  Level& lv = level();
  if (!lv.hud.energyBar) GTEST_SKIP() << "the HUD is not built";
  standAt(kLeft);
  double before = 0;
  while (lv.carriers.bombArmed) {
    before = lv.round.energy();
    step();
  }
  EXPECT_NEAR(lv.round.energy(), before - 20, 1e-9);
  EXPECT_NEAR(lv.hud.energyBar->x - lv.hud.energyBar->width / 2, cx + 34, 1e-9) << "left edge stays";
}

// After the final blast the gunman is gone and his poof shows; a bomb still
// hides the poof and brings the gunman back 500 ms later.
TEST_F(CarrierTest, AHitAfterTheFinalBlastBringsTheGunmanBack) {
  start("level1");
  Level& lv = level();
  standAt(kLeft);
  run(24000);
  lv.gunmanPoof->alpha = 1;
  for (const eng::Obj& part : {lv.gunmanHead, lv.gunmanGun, lv.gunmanBody}) part->alpha = 0;
  const Ms hit = runToHit(31000);
  ASSERT_GT(hit, 0);
  EXPECT_EQ(lv.gunmanPoof->alpha, 0);
  run(hit + 500);
  for (const eng::Obj& part : {lv.gunmanHead, lv.gunmanGun, lv.gunmanBody}) EXPECT_EQ(part->alpha, 1);
  EXPECT_EQ(lv.gunmanPoof->alpha, 0);
}

TEST_F(CarrierTest, APauseBeforeTheFirstFlightPutsItOffByThePause) {
  start("level1");
  Level& lv = level();
  standAt(kLeft);
  run(21000);
  game::battle::pauseButtonEvent(lv);
  EXPECT_TRUE(flights(36000).empty()) << "no flight at 22 s";
  EXPECT_EQ(bombs(), 0);
  game::battle::continueButtonEvent(lv);
  EXPECT_FALSE(lv.carriers.flightSteps[1][0]) << "the resume sets no carrier off";
  EXPECT_EQ(flights(50000), (Flights{{37000, 1}, {49000, 2}})) << "the first flight 1000 ms after the Continue";
  EXPECT_EQ(bombs(), 1) << "and its hit check runs";
}

TEST_F(CarrierTest, APauseInFlightHoldsTheCycleAndTheRoundEndStopsIt) {
  start("level1");
  Level& lv = level();
  standAt(kNowhere);
  run(25000);
  game::battle::pauseButtonEvent(lv);
  run(26000);
  game::battle::continueButtonEvent(lv);
  EXPECT_EQ(flights(63000), (Flights{{35000, 2}, {47000, 3}, {59000, 4}})) << "one cycle, 1000 ms late";
  engine->timers.cancel(lv.carriers.cycle);
  EXPECT_TRUE(flights(87000).empty()) << "cancelling its link ends the only chain";
}

// Carrier 1 comes down through the tunnel mouth at 22 s, where monsters run
// on the intact floor (a monster standing on it has its centre at about
// cy+35): it flies through them, and none is pushed down into the floor.
TEST_F(CarrierTest, ACarrierPushesNoMonsterThroughTheIntactFloor) {
  start("level1");
  Level& lv = level();
  standAt(kNowhere);
  run(22000);
  double lowest = 0;
  while (now() < 30000) {
    step();
    for (auto* list : {&lv.leftMonsters, &lv.rightMonsters}) {
      for (int i = 1; i <= list->size(); ++i) {
        const eng::Obj& m = (*list)[i];
        if (m && !m->removed() && m->alpha > 0 && std::abs(m->x - cx) < 200) lowest = std::max(lowest, m->y);
      }
    }
  }
  EXPECT_LT(lowest, cy + 45);
}

}  // namespace
}  // namespace battletest
