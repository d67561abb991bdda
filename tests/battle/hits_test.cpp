/*
 * Checks what the collision handler does with a contact: which bullet kills which stream, what a
 * kill scores and shows, when it ends the round, and which walls make a monster hop. The tests put
 * monsters into the level's lists, build an event and call the handler directly, so score and end
 * of round can be read right after the call. Parking, effects and hops come later, so those tests
 * step the frames and look on either side of the due time. Figures rest on level1's target of 5300
 * unless a test starts another level.
 */
#include "battle/hits.h"

#include "battle/hud.h"
#include "level_fixture.h"

namespace battletest {
namespace {

using eng::CollisionEvent;
using eng::ContactPhase;
using eng::Obj;
using game::battle::collisionHandler;
using game::battle::Level;
constexpr double cx = Level::cx, cy = Level::cy;

// The kill handler fed by hand: monsters are put in the lists at time 0,
// before the spawners start at 4000 ms, and contacts are reported directly,
// as from bullets in flight.
class HitsTest : public LevelTest {
protected:
  void SetUp() override {
    start("level1");
    // No shot is fired in these tests, and a bullet at rest kills nothing, so both flags are set
    // by hand; without them the hits would not score.
    flying(true);
  }
  void flying(bool both) { lv().rightBulletFlying = lv().leftBulletFlying = both; }
  int target() { return lv().profile.targetDiamonds; }
  Level& lv() { return level(); }

  // A monster of the left (right) stream, spawn number = its list index, tag = that number.
  Obj addLeft() { return add(lv().leftMonsters, lv().leftMonsterCount, cx - 120); }
  Obj addRight() { return add(lv().rightMonsters, lv().rightMonsterCount, cx + 120); }

  void report(const Obj& self, const Obj& other, ContactPhase phase = ContactPhase::Began) {
    // The event holds bare pointers, so both handles must outlive the call. A temporary, as in
    // hitLeft(addLeft()), does: it lives to the end of the full expression.
    collisionHandler(lv(), CollisionEvent{.phase = phase, .self = self.get(), .other = other.get()});
  }
  // The names give the monster's stream, not the bullet's side: the right bullet serves the left
  // stream, and the left bullet the right one.
  void hitLeft(const Obj& m) { report(lv().rightBullet, m); }
  void hitRight(const Obj& m) { report(lv().leftBullet, m); }
  // Adds the difference to the present count: from 0, setCount(2640) adds 2640, and from 2650,
  // setCount(5290) adds 2640 again.
  void setCount(int n) { lv().round.addDiamonds(n - lv().round.diamonds()); }
  double killBar() { return lv().hud.killBar->width; }

private:
  Obj add(game::battle::List<Obj>& list, int& count, double x) {
    // Counted up before use, so the lists are filled from index 1 and the count is also the last
    // index. The first monster of each stream gets the tag "1", so a tag alone does not tell the
    // streams apart. No body is added, so gravity leaves the monster where it is put.
    const int n = ++count;
    Obj m = lv().scene.image("frame-1.png", eng::Size{22, 20});
    m->x = x;
    m->y = cy;
    m->tag = std::to_string(n);
    list[n] = m;
    return m;
  }
};

TEST_F(HitsTest, TheRightBulletKillsALeftStreamMonsterForTenAndParksIt100msLater) {
  const Obj m = addLeft();
  hitLeft(m);
  EXPECT_EQ(m->alpha, 0);
  EXPECT_EQ(lv().round.diamonds(), 10);
  EXPECT_EQ(lv().hud.diamondCount->text, "10");
  // Ten of 5300 diamonds give a width of about 1.14. The bar's x is its centre, so the left edge
  // is x less half the width.
  EXPECT_NEAR(killBar(), 1 + 75 * 10.0 / 5300, 1e-9);
  EXPECT_NEAR(lv().hud.killBar->x - killBar() / 2, cx - 94, 1e-9) << "left edge fixed";
  EXPECT_EQ(lv().hits.killCount, 1);
  EXPECT_EQ(lv().hits.lastKilledLeft, 1);
  EXPECT_EQ(lv().leftMonsters[1], m) << "stays in its list";
  const eng::Ms t = now();
  runUntil(t + 66);  // frames fall at 0, 33, 66, 100, 133 ms
  EXPECT_EQ(m->x, cx - 120) << "not parked yet";
  runUntil(t + 100);
  EXPECT_EQ(m->x, cx + 3000);
  EXPECT_EQ(m->y, cy + 3000);
}

TEST_F(HitsTest, TheLeftBulletKillsARightStreamMonsterForFifteenAndParksIt110msLater) {
  const Obj m = addRight();
  hitRight(m);
  EXPECT_EQ(m->alpha, 0);
  EXPECT_EQ(lv().round.diamonds(), 15);
  EXPECT_EQ(lv().hits.killCount, 0) << "counts only the right bullet's kills";
  EXPECT_EQ(lv().hits.lastKilledRight, 1);
  const eng::Ms t = now();
  // The 110 ms run out between the frames at 100 and 133, so the monster is still in place at the
  // first and parked at the second.
  runUntil(t + 100);
  EXPECT_EQ(m->x, cx + 120);
  runUntil(t + 133);
  EXPECT_EQ(m->x, cx - 3000);
}

TEST_F(HitsTest, ABulletActsOnlyOnTheStreamItServesWhateverTheTag) {
  const Obj l = addLeft(), r = addRight();  // both tagged "1"
  hitLeft(r);
  hitRight(l);
  report(lv().rightBullet, lv().tunnel);
  EXPECT_EQ(lv().round.diamonds(), 0);
  EXPECT_EQ(l->alpha, 1);
  EXPECT_EQ(r->alpha, 1);
  EXPECT_EQ(killBar(), 1);
}

TEST_F(HitsTest, AnEndedContactDoesNothing) {
  const Obj m = addLeft();
  report(lv().rightBullet, m, ContactPhase::Ended);
  EXPECT_EQ(lv().round.diamonds(), 0);
  EXPECT_EQ(m->alpha, 1);
}

TEST_F(HitsTest, TheMonstersOwnReportsAndTheCarriersDoNothing) {
  const Obj m = addLeft();
  // The same pair as in a kill with the roles swapped: the handler goes by which object is the
  // event's self.
  report(m, lv().rightBullet);
  report(lv().bombCarriers[1], m);
  EXPECT_EQ(lv().round.diamonds(), 0);
  EXPECT_EQ(m->alpha, 1);
}

TEST_F(HitsTest, TwoFixturesReportingInOneStepScoreTwice) {
  const Obj l = addLeft(), r = addRight();
  hitLeft(l);
  // No frame runs between the two reports, so the second finds the monster already hidden and
  // still scores: 10 + 10 = 20, then 15 + 15 more make 50.
  hitLeft(l);
  EXPECT_EQ(lv().round.diamonds(), 20);
  hitRight(r);
  hitRight(r);
  EXPECT_EQ(lv().round.diamonds(), 50);
  EXPECT_NEAR(killBar(), 1 + 75 * 50.0 / 5300, 1e-9);
}

TEST_F(HitsTest, AKilledMonsterTouchedAgainBeforeItIsParkedScoresAgain) {
  const Obj m = addLeft();
  hitLeft(m);
  // At 60 ms the monster is hidden but still in place, as parking is due at 100 ms.
  runUntil(now() + 60);
  hitLeft(m);
  EXPECT_EQ(lv().round.diamonds(), 20);
}

// The gold fill behind the diamond count follows the count: half way at half
// the target, full at the target, on both levels.
TEST_F(HitsTest, TheGoldFillIsFullAtTheTarget) {
  for (const char* scene : {"level1", "level2"}) {
    SCOPED_TRACE(scene);
    start(scene);
    // The start above built a new level, so the flags set in SetUp have to be set again.
    flying(true);
    // The kill supplies the last ten: on level1 2640 + 10 = 2650, half of 5300, for a width of 1 +
    // 37.5 = 38.5.
    setCount(target() / 2 - 10);
    hitLeft(addLeft());
    EXPECT_NEAR(killBar(), 1 + 75 * 0.5, 1e-9);
    setCount(target() - 10);
    hitLeft(addLeft());
    EXPECT_TRUE(hasWon(lv()));
    EXPECT_NEAR(killBar(), 76, 1e-9);
    EXPECT_NEAR(lv().hud.killBar->x - killBar() / 2, cx - 94, 1e-9);
    TearDown();
  }
}

TEST_F(HitsTest, FiveBelowTheTargetAKillGoesFivePastAndWinsInTheSameCall) {
  // 5295 + 10 = 5305: the winning kill counts in full and is not cut back to the target.
  setCount(target() - 5);
  const Obj m = addLeft();
  hitLeft(m);
  EXPECT_EQ(lv().round.diamonds(), target() + 5);
  EXPECT_TRUE(hasWon(lv())) << "the win's once-only part ran";
  EXPECT_FALSE(lv().spawning);
  EXPECT_FALSE(lv().fireEnabled);
  EXPECT_EQ(events("service setHighScore").size(), 1u);
  // The clock and the energy tick stop.
  const int clock = lv().round.clockSeconds(), ticks = lv().round.energyTicks();
  runUntil(now() + 3000);
  EXPECT_EQ(lv().round.clockSeconds(), clock);
  EXPECT_EQ(lv().round.energyTicks(), ticks);
}

TEST_F(HitsTest, AtTheTargetFurtherKillsAddNothingAndTheWinIsSubmittedOnce) {
  setCount(target());
  const Obj a = addLeft(), b = addLeft();
  hitLeft(a);
  hitLeft(a);  // the second fixture of the winning kill
  hitLeft(b);
  // Three reports leave the count at 5300 instead of 5330.
  EXPECT_EQ(lv().round.diamonds(), target());
  EXPECT_EQ(events("service setHighScore").size(), 1u);
  runUntil(now() + 1100);
  EXPECT_EQ(events("sound play Winsound").size(), 1u);
}

TEST_F(HitsTest, AKillWithTheEnergyBelowOneLosesAndTheEndClearsEveryMonster) {
  // Half a unit is under the limit of 1, so the kill's own check ends the round without waiting
  // for the next energy tick.
  lv().round.setEnergy(0.5);
  const Obj a = addLeft(), b = addRight();
  hitLeft(a);
  EXPECT_TRUE(hasLost(lv()));
  EXPECT_FALSE(hasWon(lv()));
  EXPECT_FALSE(lv().spawning);
  EXPECT_FALSE(lv().fireEnabled);
  // The local handle keeps the object readable after the list has let go of it.
  EXPECT_TRUE(b->removed());
  EXPECT_FALSE(lv().rightMonsters[1]) << "the lists keep no monster";
  EXPECT_EQ(events("service setHighScore").size(), 0u);
}

TEST_F(HitsTest, WhenBothHoldTheLossComesFirstAndTheRoundEndsThere) {
  runUntil(3000);  // past the opening story panel and its laugh
  const auto laughs = events("sound play laugh").size();
  // One hit now meets both ends: the energy is under 1, and 5295 + 10 passes 5300.
  lv().round.setEnergy(0.5);
  setCount(target() - 5);
  hitLeft(addLeft());
  EXPECT_TRUE(hasLost(lv()));
  EXPECT_FALSE(hasWon(lv()));
  runUntil(now() + 2100);
  EXPECT_EQ(events("sound play Winsound").size(), 0u);
  EXPECT_EQ(events("service setHighScore").size(), 0u);
  EXPECT_EQ(events("sound play laugh").size(), laughs + 1);
}

TEST_F(HitsTest, TheKillEffectOfTheRightBulletPlaysAtTheMarkerOfThePose) {
  const Obj& spark = lv().hitSpark;
  const Obj& pop = lv().diamondPop;
  const Obj& marker = lv().rightAimMarker;
  lv().aimPose = 8;
  const eng::Ms t = now();
  hitLeft(addLeft());
  EXPECT_EQ(spark->x, marker->x);
  EXPECT_EQ(spark->y, marker->y);
  EXPECT_EQ(spark->alpha, 1);
  EXPECT_TRUE(spark->isPlaying());
  EXPECT_EQ(pop->x, marker->x);
  EXPECT_EQ(pop->y, marker->y);
  EXPECT_EQ(pop->alpha, 1);
  // The frame at 166 is the last one before the spark's 200 ms are up.
  runUntil(t + 166);
  EXPECT_EQ(spark->alpha, 1);
  runUntil(t + 200);
  EXPECT_EQ(spark->alpha, 0) << "hidden 200 ms after the kill";
  EXPECT_FALSE(spark->isPlaying());
  // y grows downwards, so the pop first drops 30 while it widens, then narrows and climbs 100,
  // from 30 below the marker to 70 above it.
  runUntil(t + 233);
  EXPECT_NEAR(pop->y, marker->y + 30, 1e-6) << "sagged 30";
  EXPECT_NEAR(pop->xScale, 1.8, 1e-6);
  runUntil(t + 300);
  EXPECT_NEAR(pop->xScale, 0.6, 1e-6) << "snapped narrow";
  runUntil(t + 450);
  EXPECT_LT(pop->y, marker->y + 30) << "rising";
  runUntil(t + 650);
  EXPECT_NEAR(pop->y, marker->y - 70, 1e-6) << "ends 70 above the marker";
  EXPECT_EQ(pop->alpha, 0);
}

TEST_F(HitsTest, TheKillEffectFollowsThePoseTable) {
  struct Case {
    int pose;
    bool rightBullet;
    // A pointer to member lets the table name a marker without a level at hand; it is read below
    // through lv().*c.marker.
    Obj Level::*marker;  // null: no effect
  };
  const Case cases[] = {
      {8, true, &Level::rightAimMarker},
      {7, true, &Level::rightAimMarker},
      {6, true, &Level::topAimMarker},
      {5, true, &Level::topAimMarker},
      {4, true, nullptr},
      {1, true, nullptr},
      {1, false, &Level::leftAimMarker},
      {2, false, &Level::leftAimMarker},
      {3, false, &Level::topAimMarker},
      {4, false, &Level::topAimMarker},
      {5, false, nullptr},
      {8, false, nullptr},
  };
  for (const Case& c : cases) {
    // The odd position shows whether the effect moved the pieces. The alpha needs its reset too:
    // no frame runs between cases, so a pop shown by the case before would still read 1.
    lv().hitSpark->x = lv().hitSpark->y = lv().diamondPop->x = -999;
    lv().diamondPop->alpha = 0;
    lv().aimPose = c.pose;
    if (c.rightBullet) {
      hitLeft(addLeft());
    } else {
      hitRight(addRight());
    }
    if (c.marker) {
      EXPECT_EQ(lv().hitSpark->x, (lv().*c.marker)->x) << c.pose << c.rightBullet;
      EXPECT_EQ(lv().hitSpark->y, (lv().*c.marker)->y) << c.pose << c.rightBullet;
      EXPECT_EQ(lv().diamondPop->alpha, 1) << c.pose << c.rightBullet;
    } else {
      EXPECT_EQ(lv().hitSpark->x, -999) << c.pose << c.rightBullet;
      EXPECT_EQ(lv().diamondPop->alpha, 0) << c.pose << c.rightBullet;
    }
  }
  // The twelve kills make 60 + 90 = 150 diamonds, far below the target, so no win cuts the table
  // short.
  EXPECT_EQ(lv().round.diamonds(), 6 * 10 + 6 * 15) << "every kill scores, effect or not";
}

TEST_F(HitsTest, AWallOfTheFarSideMakesAMonsterHop100msLater) {
  const Obj l = addLeft(), r = addRight();
  // In a wall contact the wall is the event's self. Each wall is reported with both monsters,
  // though just one of the two should hop on it.
  report(lv().pitFloor, l);  // "WallTwoColi"
  report(lv().pitFloor, r);
  report(lv().leftWall.wall, r);  // "WallOneColi"
  report(lv().leftWall.wall, l);
  // The records hold the spawn number of the monster that touched, here 1 in both streams.
  EXPECT_EQ(lv().hits.lastWallContactLeft, 1);
  EXPECT_EQ(lv().hits.lastWallContactRight, 1);
  const eng::Ms t = now();
  runUntil(t + 100);
  EXPECT_EQ(l->y, cy);
  // Past the 100 ms delay the hop has begun, and a smaller y is higher up.
  runUntil(t + 160);
  EXPECT_LT(l->y, cy) << "the left monster hops on the pit floor";
  EXPECT_LT(r->y, cy) << "the right monster hops on the left wall";
  EXPECT_EQ(lv().round.diamonds(), 0);
}

TEST_F(HitsTest, AWallOfItsOwnSideLeavesAMonsterAlone) {
  const Obj l = addLeft(), r = addRight();
  report(lv().leftWall.wall, l);
  report(lv().rightWall.wall, r);
  report(lv().pitFloor, r);
  // Three times the hop's delay, so a hop started by mistake would show by now.
  runUntil(now() + 300);
  EXPECT_EQ(l->y, cy);
  EXPECT_EQ(r->y, cy);
  EXPECT_EQ(lv().hits.lastWallContactLeft, 0);
  EXPECT_EQ(lv().hits.lastWallContactRight, 0);
}

}  // namespace
}  // namespace battletest
