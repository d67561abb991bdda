/*
 * Checks how tweens move the properties of a single box as frames pass. Each test starts tweens,
 * runs the clock to chosen frames and compares the box with the straight line between start and
 * end values. Frames do not fall on round fractions, so 33 ms into a 100 ms tween counts as 0.33
 * of the way.
 */
#include "engine_fixture.h"

namespace enginetest {
namespace {

class Tweens : public EngineTest {
protected:
  eng::Obj box = engine.display.newRect(0, {10, 10}, {});
  eng::TweenId tween(eng::TweenTo to) { return engine.tweens.to(0, box, std::move(to)); }
};

TEST_F(Tweens, InterpolatesLinearlyAndCompletesOnce) {
  int done = 0;
  box->alpha = 0;
  tween({.time = 300, .x = 300, .alpha = 1, .onComplete = [&] { ++done; }});
  engine.runUntil(100);
  EXPECT_DOUBLE_EQ(box->x, 100);
  EXPECT_DOUBLE_EQ(box->alpha, 1.0 / 3);
  EXPECT_DOUBLE_EQ(box->y, 0) << "properties left empty are not touched";
  engine.runUntil(266);
  EXPECT_NEAR(box->x, 266, 1e-9);
  EXPECT_EQ(done, 0);
  engine.runUntil(300);
  EXPECT_DOUBLE_EQ(box->x, 300);
  EXPECT_EQ(done, 1);
  engine.runUntil(1000);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(engine.tweens.liveCount(), 0u);
}

// The changes made to the box at 100 ms, during the delay, become the start values. At 233 the
// tween is 33 ms in, so x is 50 + 0.33 * 50 = 66.5.
TEST_F(Tweens, StartValuesAreReadWhenTheDelayEnds) {
  tween({.time = 100, .delay = 200, .x = 100, .rotation = 90});
  engine.runUntil(100);
  EXPECT_DOUBLE_EQ(box->x, 0) << "nothing moves during the delay";
  box->x = 50;
  box->rotation = 30;
  engine.runUntil(233);
  EXPECT_NEAR(box->x, 50 + 0.33 * 50, 1e-9);
  EXPECT_NEAR(box->rotation, 30 + 0.33 * 60, 1e-9);
  engine.runUntil(300);
  EXPECT_DOUBLE_EQ(box->x, 100);
  EXPECT_DOUBLE_EQ(box->rotation, 90);
}

// Each frame the tweens are applied in the order they were created, so the later one wins while
// both run. It starts from 133, not from the 1000 set by hand, because the first tween has already
// overwritten that value.
TEST_F(Tweens, OverlappingTweensEachRunToTheirEnd) {
  std::vector<std::string> ends;
  tween({.time = 300, .x = 300, .onComplete = [&] { ends.push_back("long"); }});
  engine.runUntil(100);
  box->x = 1000;  // setting the property does not stop the tween
  tween({.time = 100, .x = -100, .xScale = 2, .onComplete = [&] { ends.push_back("short"); }});
  engine.runUntil(133);
  // The later tween starts from where the first one put the box, and is applied last.
  EXPECT_NEAR(box->x, 133 + (-100 - 133) * 0.33, 1e-9);
  engine.runUntil(200);
  EXPECT_DOUBLE_EQ(box->x, -100);
  engine.runUntil(233);
  EXPECT_NEAR(box->x, 233, 1e-9) << "the first tween takes over again from its own start";
  engine.runUntil(300);
  EXPECT_DOUBLE_EQ(box->x, 300);
  EXPECT_DOUBLE_EQ(box->xScale, 2);
  EXPECT_EQ(ends, (std::vector<std::string>{"short", "long"}));
}

TEST_F(Tweens, CancelledTweenStopsWhereItIsAndNeverCompletes) {
  bool cancelledDone = false, otherDone = false;
  auto id = tween({.time = 300, .x = 300, .onComplete = [&] { cancelledDone = true; }});
  tween({.time = 300, .y = 300, .onComplete = [&] { otherDone = true; }});
  engine.runUntil(100);
  engine.tweens.cancel(id);
  EXPECT_FALSE(engine.tweens.alive(id));
  engine.runUntil(500);
  EXPECT_DOUBLE_EQ(box->x, 100);
  EXPECT_DOUBLE_EQ(box->y, 300);
  EXPECT_FALSE(cancelledDone);
  EXPECT_TRUE(otherDone);
}

TEST_F(Tweens, CompletionCanChainTheNextTween) {
  std::vector<eng::Ms> legs;
  // The function names itself, so it is captured by reference; every new tween is handed it again
  // until three legs are noted.
  std::function<void()> leg = [&] {
    legs.push_back(now());
    if (legs.size() < 3) tween({.time = 100, .x = box->x + 10, .onComplete = leg});
  };
  tween({.time = 100, .x = 10, .onComplete = leg});
  engine.runUntil(1000);
  // Each link starts in the frame the previous one ended in.
  EXPECT_EQ(legs, (std::vector<eng::Ms>{100, 200, 300}));
  EXPECT_DOUBLE_EQ(box->x, 30);
}

// The end values and the completion arrive with the next frame, not within the call that starts
// the tween.
TEST_F(Tweens, ZeroTimeTweenSetsTheEndValuesAtOnce) {
  bool done = false;
  tween({.time = 0, .y = 42, .onComplete = [&] { done = true; }});
  engine.frame();
  EXPECT_DOUBLE_EQ(box->y, 42);
  EXPECT_TRUE(done);
}

}  // namespace
}  // namespace enginetest
