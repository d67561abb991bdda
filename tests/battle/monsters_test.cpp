#include "battle/monsters.h"

#include <gmock/gmock.h>

#include <vector>

#include "level_fixture.h"

namespace battletest {
namespace {

using eng::Obj;
using game::battle::Level;
using game::battle::List;
constexpr double cx = Level::cx, cy = Level::cy;

// The virtual wall clock that the fixture starts at; second s of it falls s * 1000 ms after the level is shown.
constexpr std::int64_t kWallStart = 1767225600;

// The first wall-clock second after `from` whose reseed makes a left spawn draw `leftLane` and a right spawn that
// draws next, from the same state, draw `rightLane`.
std::int64_t secondDrawing(int leftLane, int rightLane, std::int64_t from = kWallStart) {
  for (std::int64_t s = from;; ++s) {
    eng::Random r;
    r.seed(std::uint64_t(s));
    const int a = r.draw(1, 4);
    if (a == leftLane && r.draw(1, 4) == rightLane) return s;
  }
}

int laneDrawnIn(std::int64_t second) {
  eng::Random r;
  r.seed(std::uint64_t(second));
  return r.draw(1, 4);
}

class MonstersTest : public LevelTest {
protected:
  Level& lv() { return level(); }
  const Obj& left(int n) { return lv().leftMonsters[n]; }
  const Obj& right(int n) { return lv().rightMonsters[n]; }

  struct Spawns {
    std::vector<eng::Ms> left, right;
  };
  // Runs to `until`, noting the time of every spawn on each side.
  Spawns watchSpawns(eng::Ms until) {
    Spawns s;
    while (now() < until) {
      const int l = lv().leftMonsterCount, r = lv().rightMonsterCount;
      runUntil(now() + 1);
      for (int i = l; i < lv().leftMonsterCount; ++i) s.left.push_back(now());
      for (int i = r; i < lv().rightMonsterCount; ++i) s.right.push_back(now());
    }
    return s;
  }
  // A monster waiting on the far side's wall keeps hopping off it (each new
  // contact with that wall is a hop); tests that watch a monster at rest turn
  // the walls' handler off.
  void quietWalls() {
    engine->display.forEachOwned(lv().scene.id(), [](eng::DisplayObject& o) {
      if (o.tag == "WallOneColi" || o.tag == "WallTwoColi") o.onCollision = nullptr;
    });
  }
  // Lets the first spawn of each side happen and stops both chains after it.
  void spawnOneEach() {
    runUntil(4600);
    lv().spawning = false;
  }
};

TEST_F(MonstersTest, FirstMonstersAppearOnEachSide600MsAfterTheRoundStart) {
  start("level1");
  runUntil(4566);  // the frame before 4600
  EXPECT_EQ(lv().leftMonsterCount, 0);
  EXPECT_EQ(lv().rightMonsterCount, 0);
  runUntil(4600);
  ASSERT_EQ(lv().leftMonsterCount, 1);
  ASSERT_EQ(lv().rightMonsterCount, 1);

  const struct {
    const Obj& m;
    const char *name, *art;
    double x, xScale;
  } cases[] = {{left(1), "leftMonsters[1]", "frame-1.png", cx - 200, -1},
               {right(1), "rightMonsters[1]", "frame-2.png", cx + 200, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.m);
    EXPECT_EQ(c.m->name, c.name);
    EXPECT_EQ(c.m->image, c.art);
    EXPECT_EQ(c.m->width, 22);
    EXPECT_EQ(c.m->height, 20);
    EXPECT_NEAR(c.m->x, c.x, 1e-4);
    EXPECT_EQ(c.m->xScale, c.xScale) << "faces the way it walks";
    EXPECT_EQ(c.m->alpha, 1);
    EXPECT_EQ(c.m->tag, "1") << "both streams number their monsters from 1";
    EXPECT_TRUE(c.m->onCollision);
    EXPECT_TRUE(engine->physics.hasBody(*c.m));
  }
}

TEST_F(MonstersTest, MonstersFallUnderGravityWithoutTurning) {
  start("level1");
  runUntil(4600);
  const Obj m = left(1);
  // Lifted well clear of the ledges, it falls and never rotates.
  m->x = cx - 200;
  m->y = cy - 400;
  runUntil(4800);
  EXPECT_GT(m->y, cy - 400 + 10);
  EXPECT_GT(engine->physics.velocity(*m).y, 0);
  EXPECT_EQ(m->rotation, 0);
}

TEST_F(MonstersTest, EachFixtureOfAMonsterReportsItsOwnContacts) {
  start("level1");
  runUntil(4600);
  lv().spawning = false;
  const Obj m = left(1);
  std::vector<int> fixtures;
  probeContacts(m, [&](const eng::CollisionEvent& e) {
    if (e.phase == eng::ContactPhase::Began) fixtures.push_back(e.selfFixture);
  });
  // Dropped onto the middle of the floor, the solid box and the sensor over its lower half both touch it.
  m->x = cx - 60;
  m->y = cy;
  runUntil(5200);
  EXPECT_THAT(fixtures, ::testing::IsSupersetOf({0, 1}));
}

TEST_F(MonstersTest, EachSideChainTakesItsIntervalPlusItsWalk) {
  const struct {
    int interval;
    eng::Ms leftChain, rightChain;
  } cases[] = {{600, 1600, 1400}, {300, 1300, 1100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.interval);
    start("level1");
    lv().spawnInterval = c.interval;
    const Spawns s = watchSpawns(4000 + c.interval + 3 * c.leftChain + 1);
    ASSERT_EQ(s.left.size(), 4u);
    ASSERT_GE(s.right.size(), 4u);
    EXPECT_EQ(s.left[0], 4000 + c.interval);
    EXPECT_EQ(s.right[0], 4000 + c.interval);
    for (int i = 1; i < 4; ++i) {
      EXPECT_EQ(s.left[i] - s.left[i - 1], c.leftChain);
      EXPECT_EQ(s.right[i] - s.right[i - 1], c.rightChain);
    }
  }
}

TEST_F(MonstersTest, TheIntervalIsReadWhenAChainSchedulesItsSpawn) {
  start("level1");
  runUntil(4700);  // both first spawns waited 600 ms and their walks are under way
  lv().spawnInterval = 300;
  const Spawns s = watchSpawns(7300);
  EXPECT_THAT(s.left, ::testing::ElementsAre(5600 + 300, 5900 + 1300));
  EXPECT_THAT(s.right, ::testing::ElementsAre(5400 + 300, 5700 + 1100));
}

TEST_F(MonstersTest, LeftLaneIsDrawnRightAfterReseedingWithTheWallClockSecond) {
  start("level1");
  // A second chain on each side, started as a Continue would: both left chains spawn in wall-clock second 4.
  runUntil(4100);
  game::battle::runLeftSpawner(lv());
  game::battle::runRightSpawner(lv());
  runUntil(4600);
  const int first = lv().monsters.leftLane;
  runUntil(4700);
  ASSERT_EQ(lv().leftMonsterCount, 2);
  EXPECT_EQ(lv().monsters.leftLane, first);
  EXPECT_EQ(first, laneDrawnIn(kWallStart + 4));

  // Later spawns, in later seconds, each draw from their own second.
  while (now() < 12000) {
    const int before = lv().leftMonsterCount;
    runUntil(now() + 1);
    if (lv().leftMonsterCount > before) {
      EXPECT_EQ(lv().monsters.leftLane, laneDrawnIn(engine->wallClock.seconds())) << "spawn at " << now();
    }
  }
}

TEST_F(MonstersTest, RightLaneIsDrawnFromTheGeneratorAsItIsAndReseeded200MsLater) {
  start("level1");
  eng::Random r;
  r.seed(std::uint64_t(kWallStart + 4));
  const int firstDraw = r.draw(1, 4), secondDraw = r.draw(1, 4);
  // At 4600 the left spawn reseeds with second 4 and draws, and the right spawn draws next from that state.
  runUntil(4600);
  EXPECT_EQ(lv().monsters.leftLane, firstDraw);
  EXPECT_EQ(lv().monsters.rightLane, secondDraw);
  // The right spawn's reseed at 4800, again with second 4, is what the next right spawn at 6000 draws from.
  runUntil(6000);
  ASSERT_EQ(lv().rightMonsterCount, 2);
  EXPECT_EQ(lv().monsters.rightLane, firstDraw);
}

TEST_F(MonstersTest, SpawningIsTestedOnlyWhenAChainSchedulesItsNextSpawn) {
  start("level1");
  // A quick pause and continue before the chains' next check: a second chain on each side.
  runUntil(4100);
  lv().spawning = false;
  lv().spawning = true;
  game::battle::runLeftSpawner(lv());
  game::battle::runRightSpawner(lv());
  Spawns s = watchSpawns(6400);
  EXPECT_THAT(s.left, ::testing::ElementsAre(4600, 4700, 6200, 6300));
  EXPECT_THAT(s.right, ::testing::ElementsAre(4600, 4700, 6000, 6100));

  // The flag turns false while the right chains wait (since 6800 and 6900) and the left ones walk: the waits
  // that have begun still end in a spawn, and then every chain ends at its next check.
  runUntil(7000);
  lv().spawning = false;
  s = watchSpawns(12000);
  EXPECT_THAT(s.left, ::testing::IsEmpty());
  EXPECT_THAT(s.right, ::testing::ElementsAre(7400, 7500));
}

TEST_F(MonstersTest, ASpawnerCalledWhileSpawningIsFalseDoesNothing) {
  start("level1");
  runUntil(3000);
  lv().spawning = false;
  runUntil(10000);
  EXPECT_EQ(lv().leftMonsterCount, 0);
  EXPECT_EQ(lv().rightMonsterCount, 0);
  lv().spawning = true;  // Continue starts them again
  game::battle::runLeftSpawner(lv());
  game::battle::runRightSpawner(lv());
  runUntil(10600);
  EXPECT_EQ(lv().leftMonsterCount, 1);
  EXPECT_EQ(lv().rightMonsterCount, 1);
}

// Every lane's walk ends past the inner end of the ledge below it: the monster drops to the floor, runs across and
// turns back toward the gunman.
class MonsterLaneTest : public MonstersTest, public ::testing::WithParamInterface<int> {};

TEST_P(MonsterLaneTest, AMonsterOfEachStreamEndsOnTheFarSideFacingBack) {
  const int lane = GetParam();
  start("level1");
  engine->wallClock.makeVirtual(secondDrawing(lane, lane) - 4);
  spawnOneEach();
  // The sliding blocks and floating steps reach into the resting places at cx±180 and jostle the
  // monsters, and the far walls keep them hopping; this test watches the lanes alone.
  for (int i = 1; i <= 4; ++i) lv().floatingSteps[i]->removeSelf();
  lv().rightSlidingBlock->removeSelf();
  lv().leftSlidingBlock->removeSelf();
  quietWalls();
  ASSERT_EQ(lv().monsters.leftLane, lane);
  ASSERT_EQ(lv().monsters.rightLane, lane);
  // The box of a monster starts overlapping a ledge on some lanes, and the first step pushes it out.
  const double startY[] = {cy - 20, cy - 80, cy - 120, cy - 140};
  EXPECT_NEAR(left(1)->y, startY[lane - 1], 10);
  EXPECT_NEAR(right(1)->y, startY[lane - 1], 10);

  bool leftLanded = false, rightLanded = false;
  while (now() < 9000) {
    runUntil(now() + 1);
    // On the floor (its top at cy+30) before it has run past the centre.
    leftLanded |= std::abs(left(1)->y - (cy + 20)) < 1 && left(1)->x < cx;
    rightLanded |= std::abs(right(1)->y - (cy + 20)) < 1 && right(1)->x > cx;
  }
  EXPECT_TRUE(leftLanded);
  EXPECT_TRUE(rightLanded);
  EXPECT_NEAR(left(1)->x, cx + 180, 0.5);
  EXPECT_NEAR(left(1)->y, cy + 20, 0.5);
  EXPECT_EQ(left(1)->xScale, 1) << "faces left, toward the gunman";
  EXPECT_NEAR(right(1)->x, cx - 180, 0.5);
  EXPECT_NEAR(right(1)->y, cy + 20, 0.5);
  EXPECT_EQ(right(1)->xScale, -1) << "faces right, toward the gunman";
  EXPECT_EQ(left(1)->alpha, 1);
  EXPECT_EQ(right(1)->alpha, 1);
}

INSTANTIATE_TEST_SUITE_P(Lanes, MonsterLaneTest, ::testing::Values(1, 2, 3, 4));

TEST_F(MonstersTest, AKilledMonsterIsParkedFarBelowAndRemovedAfterItIsFirstFoundThere) {
  const struct {
    bool leftStream;
    double parkX;
    eng::Ms removal;
  } cases[] = {{true, cx + 3000, 7000}, {false, cx - 3000, 7200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.leftStream ? "left" : "right");
    start("level1");
    spawnOneEach();
    runUntil(5000);
    List<Obj>& list = c.leftStream ? lv().leftMonsters : lv().rightMonsters;
    const Obj m = list[1];
    (c.leftStream ? game::battle::parkKilledLeft : game::battle::parkKilledRight)(lv(), m);
    EXPECT_EQ(m->alpha, 0);
    EXPECT_EQ(m->x, c.parkX);
    EXPECT_EQ(m->y, cy + 3000);

    // The next pass of the cleanup loop finds it there, at most two frames from now.
    const eng::Ms parked = now();
    runUntil(parked + c.removal);
    EXPECT_TRUE(list[1]) << "still held " << c.removal << " ms after it was parked";
    EXPECT_FALSE(m->removed());
    runUntil(parked + c.removal + 70);
    EXPECT_FALSE(list[1]);
    EXPECT_TRUE(m->removed());
    EXPECT_FALSE(engine->physics.hasBody(*m));

    // The entry stays empty and the count stays; parking a removed monster does nothing.
    m->x = 0;
    (c.leftStream ? game::battle::parkKilledLeft : game::battle::parkKilledRight)(lv(), m);
    EXPECT_EQ(m->x, 0);
    runUntil(now() + 8000);
    EXPECT_FALSE(list[1]);
    EXPECT_EQ(list.size(), 1);
    EXPECT_EQ(lv().leftMonsterCount, 1);
    EXPECT_EQ(lv().rightMonsterCount, 1);
  }
}

TEST_F(MonstersTest, ParkAllMonstersHidesAndMovesEveryListedMonsterAndKeepsTheLists) {
  start("level1");
  runUntil(8000);
  ASSERT_GE(lv().leftMonsterCount, 3);
  ASSERT_GE(lv().rightMonsterCount, 3);
  // Left monster 2 fell out of the stage long ago and was removed.
  lv().leftMonsters[2]->removeSelf();
  lv().leftMonsters[2] = nullptr;
  const int leftCount = lv().leftMonsterCount, rightCount = lv().rightMonsterCount;
  std::vector<double> ys;
  for (int i = 1; i <= rightCount; ++i) ys.push_back(right(i)->y);

  game::battle::parkAllMonsters(lv());
  EXPECT_EQ(lv().leftMonsterCount, leftCount);
  EXPECT_EQ(lv().rightMonsterCount, rightCount);
  EXPECT_FALSE(left(2));
  for (int i = 1; i <= leftCount; ++i) {
    if (i == 2) continue;
    EXPECT_EQ(left(i)->alpha, 0) << i;
    EXPECT_EQ(left(i)->x, cx + 2000) << i;
  }
  for (int i = 1; i <= rightCount; ++i) {
    EXPECT_EQ(right(i)->alpha, 0) << i;
    EXPECT_EQ(right(i)->x, cx + 2000) << i;
    EXPECT_EQ(right(i)->y, ys[std::size_t(i - 1)]) << i;
  }
}

TEST_F(MonstersTest, AWallHopBumpsAMonsterUpAndBack) {
  start("level1");
  quietWalls();
  spawnOneEach();
  runUntil(9000);
  const Obj m = left(1);
  ASSERT_NEAR(m->y, cy + 20, 0.5);
  game::battle::wallHopLeft(lv(), m);
  const eng::Ms called = now();
  double top = m->y;
  while (now() < called + 400) {
    runUntil(now() + 1);
    top = std::min(top, m->y);
  }
  EXPECT_LT(top, cy + 12) << "15 units up, less what gravity takes while it rises";
  EXPECT_GT(top, cy + 5 - 0.5);
  EXPECT_NEAR(m->y, cy + 20, 0.5) << "back on the floor";

  // A monster that is gone does not hop.
  m->removeSelf();
  const double y = m->y;
  game::battle::wallHopLeft(lv(), m);
  game::battle::wallHopRight(lv(), nullptr);
  runUntil(now() + 200);
  EXPECT_EQ(m->y, y);
}

}  // namespace
}  // namespace battletest
