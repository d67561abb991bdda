/*
 * Plays a round of "level1" on a simulated clock and checks what the timeline does to walls,
 * monsters, gunman and story panels at set game seconds. A test starts the level, runs the clock
 * to a chosen moment and reads the level's state, or the event log for sounds. To reach a late
 * second quickly, tests overwrite the round's second counter just before a tick, so the seconds
 * jumped over never happen and their effects are absent. Panels and sliding blocks run on the
 * clock instead, so their tests wait in milliseconds. The order of steps matters, since the clock
 * moves forward and each check reads the state of that moment.
 */
#include "battle/timeline.h"

#include <algorithm>
#include <cmath>

#include "battle/pause.h"
#include "battle/round_end.h"
#include "level_fixture.h"

namespace battletest {
namespace {

using eng::Obj;
using game::battle::Level;
// Expected positions are written as offsets from this point, so the mirror image of x is 2 * cx -
// x.
constexpr double cx = Level::cx, cy = Level::cy;

class TimelineTest : public LevelTest {
protected:
  Level& lv() { return level(); }
  // Panels are numbered from 1, in step with the art names Story1.png to Story9.png.
  const Obj& panel(int n) { return lv().timeline.storyPanels[n]; }

  // The moment of the next timeline tick of a round that was never paused:
  // game second N comes at 4000 + N x 1000 ms.
  eng::Ms nextTick() const {
    // The result is strictly later than now, even on a tick: at 4966 the division gives 0 and the
    // result is 5000, while at 5000 it gives 1 and the result is 6000. Before 4000 the clamp makes
    // it 5000, the first tick.
    const eng::Ms t = std::max<eng::Ms>(now(), 4000);
    return 4000 + ((t - 4000) / 1000 + 1) * 1000;
  }
  // Runs to the next tick and makes it game second `n`; returns its moment.
  eng::Ms tickAs(int n) {
    // The counter must be set after the round has begun; on later calls the clock is already past
    // this point.
    runUntil(4000);
    const eng::Ms at = nextTick();
    // The coming tick adds one, so n - 1 here makes it second n. The seconds between are skipped
    // with their effects: tickAs(150) right after the start reaches 150 at 5000 ms with both walls
    // still unblasted. Two calls in a row are one second of clock time apart, whatever their
    // numbers.
    lv().round.gameSecond = n - 1;
    runUntil(at);
    EXPECT_EQ(lv().round.gameSecond, n);
    return at;
  }
  // Counts log entries stamped with exactly this moment, so it can be asked after the clock has
  // moved on. The space after the key keeps "BombSound" from also counting "BombSoundTwo".
  std::size_t soundsAt(eng::Ms at, const std::string& key) {
    return events(std::to_string(at) + " sound play " + key + " ").size();
  }
  // The blast was moved to (x, y), shown and started from its first frame just now.
  void expectBlastAt(double x, double y) {
    // The frame check holds just at the moment of the blast, so call this right after the tick,
    // before running further.
    const Obj& b = lv().groundBlast;
    EXPECT_EQ(b->x, x);
    EXPECT_EQ(b->y, y);
    EXPECT_EQ(b->alpha, 1);
    EXPECT_TRUE(b->isPlaying());
    EXPECT_EQ(b->frame(), 1);
  }
  void expectWallStands(const Obj& wall, const Obj& rubble) {
    EXPECT_EQ(wall->alpha, 1) << wall->name;
    EXPECT_EQ(wall->y, cy + 130) << wall->name;
    EXPECT_GT(rubble->y, cy + 300) << rubble->name << " waits below the stage";
  }
  // The wall and its rubble swap places: the wall is hidden and dropped to cy + 400, and the
  // rubble comes up to the cy + 130 where the wall stood.
  void expectWallBlasted(const Obj& wall, const Obj& rubble) {
    EXPECT_EQ(wall->alpha, 0) << wall->name;
    EXPECT_EQ(wall->y, cy + 400) << wall->name;
    EXPECT_EQ(rubble->alpha, 1) << rubble->name;
    EXPECT_EQ(rubble->y, cy + 130) << rubble->name;
  }
  // Fragments are numbered 1 to 5; slot 0 is left out.
  std::vector<Obj> leftPieces() {
    return {lv().leftWall.fragments[1], lv().leftWall.fragments[2], lv().leftWall.fragments[3],
            lv().leftWall.fragments[4], lv().leftWall.fragments[5]};
  }
  std::vector<Obj> rightPieces() {
    return {lv().rightWall.fragments[1], lv().rightWall.fragments[2], lv().rightWall.fragments[3],
            lv().rightWall.fragments[4], lv().rightWall.fragments[5]};
  }
  // The comparison is exact, so a piece caught halfway through a fade fails.
  void expectPiecesAlpha(const std::vector<Obj>& pieces, double alpha) {
    for (const Obj& p : pieces) EXPECT_EQ(p->alpha, alpha) << p->name;
  }
};

TEST_F(TimelineTest, GameSecondNComesAt4000PlusNSecondsAndTheLeftWallGoesAt30) {
  start("level1");
  // The moments ending in 966 lie about one frame before a tick, which pins the change to the tick
  // itself: second 30 falls at 4000 + 30 x 1000 = 34000.
  runUntil(4966);
  EXPECT_EQ(lv().round.gameSecond, 0);
  runUntil(5000);
  EXPECT_EQ(lv().round.gameSecond, 1);
  runUntil(33966);
  EXPECT_EQ(lv().round.gameSecond, 29);
  expectWallStands(lv().leftWall.wall, lv().leftWall.rubble);
  EXPECT_EQ(lv().groundBlast->alpha, 0);

  runUntil(34000);
  EXPECT_EQ(lv().round.gameSecond, 30);
  expectWallBlasted(lv().leftWall.wall, lv().leftWall.rubble);
  expectWallStands(lv().rightWall.wall, lv().rightWall.rubble);
  // Side 1 is the left and 2 the right.
  EXPECT_EQ(lv().timeline.firstBlastSide, 1) << "the start pose 8 stands on the left";
  EXPECT_EQ(soundsAt(34000, "BombSound"), 1u);
  expectBlastAt(cx - 186, cy + 40);
  EXPECT_EQ(lv().groundBlast->xScale, 1.3);
  // The blast plays out in a second and rests, still shown, on its empty last frame.
  runUntil(35100);
  EXPECT_EQ(lv().groundBlast->frame(), 16);
  EXPECT_EQ(lv().groundBlast->alpha, 1);
}

// Poses 5 to 8 send the left side first and poses 1 to 4 the right. The pose is read afresh at 90,
// so the walls and the breaches can go in different orders.
struct SideCase {
  int poseAt30, poseAt90;
  bool leftWallFirst, leftBreachFirst;
};

class TimelineSideTest : public TimelineTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(TimelineSideTest, ThePoseAt30And90ChoosesTheSideThatGoesFirst) {
  const SideCase c = GetParam();
  start("level1");
  runUntil(4000);
  const Obj& firstWall = c.leftWallFirst ? lv().leftWall.wall : lv().rightWall.wall;
  const Obj& firstRubble = c.leftWallFirst ? lv().leftWall.rubble : lv().rightWall.rubble;
  const Obj& secondWall = c.leftWallFirst ? lv().rightWall.wall : lv().leftWall.wall;
  const Obj& secondRubble = c.leftWallFirst ? lv().rightWall.rubble : lv().leftWall.rubble;
  const double firstX = c.leftWallFirst ? cx - 186 : cx + 186;

  // Set before the tick, because the tick reads the pose at the moment it chooses the side.
  lv().aimPose = c.poseAt30;
  tickAs(30);
  expectWallBlasted(firstWall, firstRubble);
  expectWallStands(secondWall, secondRubble);
  expectBlastAt(firstX, cy + 40);
  EXPECT_EQ(lv().timeline.firstBlastSide, c.leftWallFirst ? 1 : 2);

  lv().aimPose = c.poseAt30 <= 4 ? 8 : 1;  // the pose at 40 plays no part
  const eng::Ms at40 = tickAs(40);
  expectWallBlasted(secondWall, secondRubble);
  // Mirrors the first blast about cx: cx - 186 becomes cx + 186, and the reverse.
  expectBlastAt(2 * cx - firstX, cy + 40);
  EXPECT_EQ(soundsAt(at40, "BombSound"), 1u);

  // A breach needs rubble to clear away, so it comes after the blasts at 30 and 40 have brought
  // down both walls. It hides that rubble and shows the five fragments in its place.
  const std::vector<Obj> breachedFirst = c.leftBreachFirst ? leftPieces() : rightPieces();
  const std::vector<Obj> breachedSecond = c.leftBreachFirst ? rightPieces() : leftPieces();
  const Obj& rubbleFirst = c.leftBreachFirst ? lv().leftWall.rubble : lv().rightWall.rubble;
  const Obj& rubbleSecond = c.leftBreachFirst ? lv().rightWall.rubble : lv().leftWall.rubble;
  const double breachX = c.leftBreachFirst ? cx - 186 : cx + 186;
  lv().aimPose = c.poseAt90;
  const eng::Ms at90 = tickAs(90);
  EXPECT_EQ(rubbleFirst->alpha, 0);
  EXPECT_EQ(rubbleFirst->y, cy + 400);
  EXPECT_EQ(rubbleSecond->alpha, 1);
  expectPiecesAlpha(breachedFirst, 1);
  expectPiecesAlpha(breachedSecond, 0);
  expectBlastAt(breachX, cy + 40);
  EXPECT_EQ(soundsAt(at90, "BombSoundTwo"), 1u);
  // The choice at 90 overwrites the one made at 30, and the blast at 120 goes to the side opposite
  // this newer one.
  EXPECT_EQ(lv().timeline.firstBlastSide, c.leftBreachFirst ? 1 : 2);

  lv().aimPose = c.poseAt90 <= 4 ? 8 : 1;
  tickAs(120);
  EXPECT_EQ(rubbleSecond->alpha, 0);
  EXPECT_EQ(rubbleSecond->y, cy + 400);
  expectPiecesAlpha(breachedSecond, 1);
  expectPiecesAlpha(breachedFirst, 1);
  expectBlastAt(2 * cx - breachX, cy + 40);
}

// The four cases cover each pairing of wall order and breach order, and poses 4 and 5 test both
// sides of the dividing line.
INSTANTIATE_TEST_SUITE_P(Poses, TimelineSideTest,
                         ::testing::Values(SideCase{8, 8, true, true}, SideCase{2, 7, false, true},
                                           SideCase{5, 4, true, false}, SideCase{1, 1, false, false}));

TEST_F(TimelineTest, At90TheMonstersComeFasterTheDiamondsDecayAndStoryPanel2ShowsForTenSeconds) {
  start("level1");
  tickAs(89);
  EXPECT_EQ(lv().spawnInterval, 600);
  EXPECT_FALSE(lv().round.diamondDecay);
  const eng::Ms at = tickAs(90);
  EXPECT_EQ(lv().spawnInterval, 300);
  EXPECT_TRUE(lv().round.diamondDecay);

  // The panel appears 2 s after the tick and starts to leave at 12 s. The checks stand 34 ms
  // before each change and 133 ms after it, when the short transition is over.
  runUntil(at + 1966);
  EXPECT_EQ(panel(2)->alpha, 0);
  runUntil(at + 2133);
  EXPECT_EQ(panel(2)->alpha, 1);
  EXPECT_EQ(panel(2)->xScale, 1);
  runUntil(at + 11966);
  EXPECT_EQ(panel(2)->alpha, 1);
  runUntil(at + 12133);
  EXPECT_DOUBLE_EQ(panel(2)->xScale, 0.1);
  EXPECT_EQ(panel(2)->alpha, 1) << "the fade begins 200 ms after the shrink";
  runUntil(at + 12333);
  EXPECT_EQ(panel(2)->alpha, 0);
}

TEST_F(TimelineTest, At150And170ThePostsAreCutDownToStubs) {
  start("level1");
  // Seconds 30 to 120 were jumped over, so the fragments expected below are shown by the cut
  // itself and not left over from an earlier breach.
  const eng::Ms at150 = tickAs(150);
  EXPECT_EQ(soundsAt(at150, "BombSoundTwo"), 1u);
  expectBlastAt(cx - 100, cy + 110);
  for (const Obj& o : {lv().leftWall.fragments[1], lv().leftWall.fragments[2], lv().leftWall.fragments[3],
                       lv().leftWall.fragments[5], lv().leftWall.stub}) {
    EXPECT_EQ(o->alpha, 1) << o->name;
  }
  // Fragment 4 is the piece that the stub replaces: it is moved down out of the way while the
  // other four stay.
  EXPECT_EQ(lv().leftWall.fragments[4]->alpha, 0);
  EXPECT_EQ(lv().leftWall.fragments[4]->y, cy + 500);
  EXPECT_EQ(lv().rightWall.stub->alpha, 0) << "the right post still stands";

  const eng::Ms at170 = tickAs(170);
  EXPECT_EQ(soundsAt(at170, "BombSoundTwo"), 1u);
  expectBlastAt(cx + 100, cy + 110);
  for (const Obj& o : {lv().rightWall.fragments[1], lv().rightWall.fragments[2], lv().rightWall.fragments[3],
                       lv().rightWall.fragments[5], lv().rightWall.stub}) {
    EXPECT_EQ(o->alpha, 1) << o->name;
  }
  // The position is what takes this fragment away; unlike the left one it keeps its alpha of 1, as
  // the test for second 220 shows.
  EXPECT_EQ(lv().rightWall.fragments[4]->y, cy + 500);
  EXPECT_EQ(lv().rightWall.stub->y, cy + 124.4);

  // Story panel 5 pops in with the laugh two seconds later and out at twelve.
  runUntil(at170 + 1966);
  EXPECT_EQ(panel(5)->alpha, 0);
  // No entry can carry a moment the clock has not reached, so this count turns to 1 once the laugh
  // has played.
  EXPECT_EQ(soundsAt(at170 + 2000, "laugh"), 0u);
  runUntil(at170 + 2133);
  EXPECT_EQ(soundsAt(at170 + 2000, "laugh"), 1u);
  EXPECT_EQ(panel(5)->alpha, 1);
  EXPECT_EQ(panel(5)->xScale, 1);
  runUntil(at170 + 12333);
  EXPECT_DOUBLE_EQ(panel(5)->xScale, 0.1);
  EXPECT_EQ(panel(5)->alpha, 0);
}

TEST_F(TimelineTest, At220BothStubsGoWithOneBlastSeenAndTwoBooms) {
  start("level1");
  // The stubs must exist before 220 can remove them, so both cuts are played first.
  tickAs(150);
  tickAs(170);
  const eng::Ms at = tickAs(220);
  // Both booms carry the same moment, but there is a single blast object, and it is seen at the
  // left post.
  EXPECT_EQ(soundsAt(at, "BombSoundTwo"), 2u);
  expectBlastAt(cx - 100, cy + 110);
  EXPECT_FALSE(lv().spawning);
  // The sliding blocks and steps take up these values on their next run: a reach of 100 instead of
  // 180 and a slide of 600 ms instead of 1000.
  EXPECT_EQ(lv().timeline.rightBlockReach, 100);
  EXPECT_EQ(lv().timeline.leftBlockReach, 100);
  EXPECT_EQ(lv().timeline.platformSlideTime, 600);
  for (const Obj& o : {lv().leftWall.stub, lv().rightWall.stub}) {
    EXPECT_EQ(o->alpha, 0) << o->name;
    EXPECT_EQ(o->y, cy + 500) << o->name;
  }
  for (const Obj& o : {lv().leftWall.post, lv().rightWall.post}) {
    EXPECT_EQ(o->y, cy + 500) << o->name << " is taken away below the stage";
  }
  EXPECT_EQ(lv().leftWall.fragments[4]->alpha, 0);
  expectPiecesAlpha(
      {lv().leftWall.fragments[1], lv().leftWall.fragments[2], lv().leftWall.fragments[3], lv().leftWall.fragments[5]},
      1);
  // All five count as shown, including fragment 4, which lies below the stage with its alpha still
  // 1.
  expectPiecesAlpha(rightPieces(), 1);
}

// The sweep of the blocks and steps over a window: how far each goes, and
// how long the right block takes from resting out at cx+300 to its reach.
struct Sweep {
  // The extremes start far outside the stage, so the first sample replaces them.
  double rightMin = 1e9, rightMax = -1e9, leftMin = 1e9, leftMax = -1e9;
  double stepMin[5] = {1e9, 1e9, 1e9, 1e9, 1e9}, stepMax[5] = {-1e9, -1e9, -1e9, -1e9, -1e9};
  // Zero means that no complete slide inwards has been timed yet.
  eng::Ms rightInTime = 0;
  bool allHidden = true;
};

TEST_F(TimelineTest, TheBlocksSweepToCx180AndFrom220ToCx100InLessTime) {
  start("level1");
  runUntil(3966);
  EXPECT_EQ(lv().rightSlidingBlock->x, cx + 270) << "at rest before the round start";

  // Samples the blocks and steps at each small advance of the clock until the given moment, so the
  // short rests at either end are not missed.
  auto sweep = [&](eng::Ms until, double rightReach) {
    Sweep s;
    // Negative until the block has been seen resting out, so a window that opens with the block
    // already at its reach times nothing.
    eng::Ms lastOut = -1;
    while (now() < until) {
      runUntil(now() + 1);
      const double r = lv().rightSlidingBlock->x, l = lv().leftSlidingBlock->x;
      s.rightMin = std::min(s.rightMin, r);
      s.rightMax = std::max(s.rightMax, r);
      s.leftMin = std::min(s.leftMin, l);
      s.leftMax = std::max(s.leftMax, l);
      // Overwritten for as long as the block rests out, so it ends as the last such moment and the
      // time measured leaves out the rest itself.
      if (r >= cx + 300) lastOut = now();
      // Keeps the first arrival alone; later ones in the same window do not change it.
      if (r == rightReach && lastOut >= 0 && !s.rightInTime) s.rightInTime = now() - lastOut;
      for (int i = 1; i <= 4; ++i) {
        s.stepMin[i] = std::min(s.stepMin[i], lv().floatingSteps[i]->x);
        s.stepMax[i] = std::max(s.stepMax[i], lv().floatingSteps[i]->x);
        s.allHidden &= lv().floatingSteps[i]->alpha == 0;
      }
      s.allHidden &= lv().rightSlidingBlock->alpha == 0 && lv().leftSlidingBlock->alpha == 0;
    }
    return s;
  };

  const Sweep before = sweep(12500, cx + 180);
  EXPECT_EQ(before.rightMin, cx + 180);
  EXPECT_EQ(before.rightMax, cx + 300);
  EXPECT_EQ(before.leftMin, cx - 300);
  EXPECT_EQ(before.leftMax, cx - 180);
  // From the frame it rests out to the frame it is in: the 10 ms wait, rounded up to a frame, and the slide.
  EXPECT_NEAR(before.rightInTime, 1033, 34);
  EXPECT_TRUE(before.allHidden);
  // Index 0 is a filler, as steps count from 1. Which end is the smaller differs by step, hence
  // the min and max below: step 1 goes between cx - 160 and cx - 20, so its minimum is the inner
  // end, while step 2 goes between cx + 20 and cx + 160, so its minimum is the outer.
  const double stepIn[] = {0, cx - 160, cx + 160, cx - 220, cx + 220};
  const double stepOut[] = {0, cx - 20, cx + 20, lv().L - 20, lv().R + 20};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(before.stepMin[i], std::min(stepIn[i], stepOut[i])) << "step " << i;
    EXPECT_EQ(before.stepMax[i], std::max(stepIn[i], stepOut[i])) << "step " << i;
  }

  tickAs(220);
  runUntil(now() + 2200);  // the run under way keeps its reach; the next one reads the new one
  const Sweep after = sweep(now() + 6300, cx + 100);
  EXPECT_EQ(after.rightMin, cx + 100);
  EXPECT_EQ(after.rightMax, cx + 300);
  EXPECT_EQ(after.leftMin, cx - 300);
  EXPECT_EQ(after.leftMax, cx - 100);
  // The 600 ms slide plus the same wait of about one frame, where the earlier window had 1000 plus
  // 33.
  EXPECT_NEAR(after.rightInTime, 633, 34);
  EXPECT_TRUE(after.allHidden);
}

class FinalBlastTest : public TimelineTest, public ::testing::WithParamInterface<double> {};

TEST_P(FinalBlastTest, TheFinalBlastCoversTheGunmanWhereverHeStands) {
  const double gunmanX = GetParam();
  start("level1");
  // A few monsters, settled on the stage: a crossing under way would carry a parked one back.
  runUntil(5000);
  lv().spawning = false;
  runUntil(15000);
  // Without a monster on the stage the loop over both lists further down would pass without
  // checking anything.
  ASSERT_GT(lv().leftMonsterCount + lv().rightMonsterCount, 0);
  lv().gunmanBody->x = lv().gunmanHead->x = gunmanX;
  // The gun sits 9 units from the body towards the middle: for a gunman at cx - 40 it is at cx -
  // 31.
  lv().gunmanGun->x = gunmanX + (gunmanX < cx ? 9 : -9);
  const eng::Ms at = tickAs(225);
  EXPECT_EQ(soundsAt(at, "BombSoundTwo"), 1u);
  expectBlastAt(gunmanX, cy + 128);
  EXPECT_EQ(lv().groundBlast->xScale, 2);
  EXPECT_EQ(lv().groundBlast->yScale, 2);
  // Body, head and gun lie inside the blast's 128 x 128 frame at scale 2.
  const Obj& b = lv().groundBlast;
  for (const Obj& o : {lv().gunmanBody, lv().gunmanHead, lv().gunmanGun}) {
    // The farthest edge is the distance between centres plus half the object's width, and it may
    // be at most 64 x 2 = 128 from the blast's centre.
    EXPECT_LE(std::abs(o->x - b->x) + o->width / 2, 64 * b->xScale) << o->name;
    EXPECT_LE(std::abs(o->y - b->y) + o->height / 2, 64 * b->yScale) << o->name;
  }
  for (const Obj& o : {lv().gunmanBody, lv().gunmanHead, lv().gunmanGun}) EXPECT_EQ(o->alpha, 0) << o->name;
  EXPECT_EQ(lv().gunmanPoof->alpha, 1);
  EXPECT_EQ(lv().gunmanPoof->x, gunmanX);
  EXPECT_EQ(lv().gunmanPoof->y, cy + 105);
  for (const auto* list : {&lv().leftMonsters, &lv().rightMonsters}) {
    for (int i = 1; i <= list->size(); ++i) {
      // The lists count from 1, and a number may have no entry or an empty one, so both are tested
      // before use.
      if (const Obj* m = list->find(i); m && *m) {
        // Parked off the stage; a wall hop under way may still bring its alpha back to 1 there.
        EXPECT_NEAR((*m)->x, cx + 2000, 1e-3) << (*m)->name;
      }
    }
  }

  // Lets the first blast run for 900 ms of its second, so finding frame 1 again at 226 proves that
  // it was started anew.
  runUntil(at + 900);
  const eng::Ms at226 = tickAs(226);
  EXPECT_EQ(soundsAt(at226, "BombSoundTwo"), 1u);
  expectBlastAt(gunmanX, cy + 128);
  EXPECT_EQ(lv().gunmanPoof->alpha, 1);

  tickAs(300);  // the tick goes on counting without effect
  // This tick comes a second after 226, when that blast has just ended; a new blast would stand at
  // frame 1.
  EXPECT_EQ(lv().groundBlast->frame(), 16);
}

INSTANTIATE_TEST_SUITE_P(Sides, FinalBlastTest, ::testing::Values(cx - 40, cx + 40));

TEST_F(TimelineTest, TheStoryPanelsAreBuiltHiddenInFrontOfEverything) {
  start("level1", 1136, 640);  // a wide screen: L and R lie outside the 480-unit stage
  ASSERT_LT(lv().L, 0);
  // The heights for 7 and 9 can be worked out: at 0.8 they are 83.2 and 112.8 tall, so centres at
  // cy - 59.4 and cy + 44.6 leave 6 units between them and the pair reaches from cy - 101 to cy +
  // 101. The scale listed is the one each panel is built with while hidden.
  const struct {
    const char* art;
    double w, h, x, y, scale;
  } expected[] = {
      {"Story1.png", 260, 130, cx, cy - 30, 1},
      {"Story2.png", 210, 104, cx, cy - 30, 1},
      {"Story3.png", 210, 104, cx, cy - 30, 0.1},
      {"Story4.png", 210, 104, cx, cy - 30, 0.1},
      {"Story5.png", 210, 104, cx, cy - 30, 0.1},
      // Too narrow for a strip on each side of the result panel: one column
      // at 0.8 left of it, 7 above 9, the two centred as a row.
      {"Story6.png", 210, 104, cx - 134, cy - 52, 0.1},
      {"Story7.png", 210, 104, cx - 134, cy - 59.4, 0.1},
      {"Story8.png", 210, 141, cx, cy - 8, 0.1},
      {"Story9.png", 210, 141, cx - 134, cy + 44.6, 0.1},
  };
  for (int n = 1; n <= 9; ++n) {
    const auto& e = expected[n - 1];
    const Obj& p = panel(n);
    // Stops the test here, since the checks below read through the pointer.
    ASSERT_TRUE(p) << n;
    EXPECT_EQ(p->image, e.art);
    EXPECT_EQ(p->width, e.w) << n;
    EXPECT_EQ(p->height, e.h) << n;
    EXPECT_NEAR(p->x, e.x, 1e-9) << n;
    EXPECT_NEAR(p->y, e.y, 1e-9) << n;
    EXPECT_EQ(p->xScale, e.scale) << n;
    EXPECT_EQ(p->yScale, e.scale) << n;
    EXPECT_EQ(p->alpha, 0) << n;
  }
  // The round's panels lie over everything of the round, beneath only the
  // panel layer; the round-end panels 6, 7 and 9 are in that layer, over the result panel.
  std::vector<eng::DisplayObject*> order;
  const eng::DisplayObject* top = lv().layers.top.get();
  for (eng::DisplayObject* o : engine->display.frontToBack()) {
    // Leaves out the top layer and its direct children, so the list begins with what lies just
    // beneath that layer.
    if (o != top && o->parent() != top) order.push_back(o);
  }
  ASSERT_GE(order.size(), 6u);
  const int round[] = {8, 5, 4, 3, 2, 1};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(order[i], panel(round[i]).get()) << round[i];
  for (int n : {6, 7, 9}) EXPECT_EQ(panel(n)->parent(), top) << n;
}

TEST_F(TimelineTest, PanelsThreeFourAndEightPopOnTheShowTimeSchedule) {
  start("level1");
  // Moments count from the start of the clock, not from 4000. The rows must stay in order of time,
  // because each one runs the clock past its own fade before the next begins.
  const struct {
    int panel;
    eng::Ms popIn, shrink, fade;
    bool laugh;
  } schedule[] = {{3, 100, 6000, 6200, true}, {4, 24000, 34000, 34200, true}, {8, 44000, 55000, 55200, false}};
  for (const auto& s : schedule) {
    SCOPED_TRACE(s.panel);
    runUntil(s.popIn - 34);
    EXPECT_EQ(panel(s.panel)->alpha, 0);
    EXPECT_EQ(panel(s.panel)->xScale, 0.1);
    runUntil(s.popIn + 134);
    EXPECT_EQ(soundsAt(s.popIn, "laugh"), s.laugh ? 1u : 0u);
    EXPECT_EQ(panel(s.panel)->alpha, 1);
    EXPECT_EQ(panel(s.panel)->xScale, 1);
    runUntil(s.shrink - 34);
    EXPECT_EQ(panel(s.panel)->xScale, 1);
    runUntil(s.shrink + 134);
    EXPECT_DOUBLE_EQ(panel(s.panel)->xScale, 0.1);
    EXPECT_EQ(panel(s.panel)->alpha, 1);
    runUntil(s.fade + 134);
    EXPECT_EQ(panel(s.panel)->alpha, 0);
  }
}

TEST_F(TimelineTest, AMinuteOfPauseDelaysTheTimelineAndTheStoryPanels) {
  start("level1");
  runUntil(20000);
  EXPECT_EQ(lv().round.gameSecond, 16);
  game::battle::pauseButtonEvent(lv());
  // Without the pause, panel 4 would have popped in at 24000.
  runUntil(24134);
  EXPECT_EQ(panel(4)->alpha, 0) << "panel 4 waits behind the pause";
  runUntil(80000);
  EXPECT_EQ(lv().round.gameSecond, 16) << "no game second passes while paused";
  game::battle::continueButtonEvent(lv());
  runUntil(84134);
  EXPECT_EQ(panel(4)->alpha, 1) << "panel 4 pops at 24 s of the round, a minute late";
  runUntil(93966);
  EXPECT_EQ(lv().round.gameSecond, 29);
  EXPECT_EQ(lv().leftWall.wall->alpha, 1);
  // Second 30 falls at 34000 plus the 60000 ms spent paused.
  runUntil(94000);
  EXPECT_EQ(lv().round.gameSecond, 30);
  EXPECT_EQ(lv().leftWall.wall->alpha, 0);
  EXPECT_EQ(soundsAt(94000, "BombSound"), 1u);
}

TEST_F(TimelineTest, ARoundLostAt179NeverReachesTheClearingOrTheFinalBlast) {
  start("level1");
  tickAs(179);
  loseRound();
  // From 179, fifty seconds would carry a running round to 229, past the clearing at 220 and the
  // blasts at 225 and 226.
  runUntil(now() + 50000);
  EXPECT_EQ(lv().round.gameSecond, 179);
  // Still the starting value; second 220 would have made it 600.
  EXPECT_EQ(lv().timeline.platformSlideTime, 1000);
  EXPECT_EQ(lv().gunmanPoof->alpha, 0);
  // The jump to 179 skipped the earlier seconds that play this sound, so an entry here could come
  // only from a timeline that had gone on after the loss.
  EXPECT_TRUE(events("sound play BombSoundTwo").empty());
}

}  // namespace
}  // namespace battletest
