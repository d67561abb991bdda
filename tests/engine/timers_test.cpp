/*
 * Checks when the engine's timers fire and what their handles still do afterwards. Callbacks write
 * time-stamped lines to the fixture's log while the clock moves in frames about 33 ms apart, so a
 * timer fires at the first frame at or after its due time. Several tests cancel, pause or create
 * timers from inside a callback, where the set of due timers changes while it is being worked
 * through.
 */
#include "engine_fixture.h"

namespace enginetest {
namespace {

using Timers = EngineTest;
using Strings = std::vector<std::string>;

TEST_F(Timers, SameFrameFiresInDueOrderThenCreationOrder) {
  auto& t = engine.timers;
  t.after(0, 100, [&] { note("a100"); });
  t.after(0, 90, [&] { note("b90"); });
  t.after(0, 100, [&] { note("c100"); });
  t.after(0, 95, [&] { note("d95"); });
  t.after(0, 66, [&] { note("e66"); });
  engine.runUntil(200);
  // 90, 95 and 100 all fall due by the frame at 100 ms.
  EXPECT_EQ(log, (Strings{"66 e66", "100 b90", "100 d95", "100 a100", "100 c100"}));
}

// A timer made inside a callback waits for the next frame, even with no delay. At 133 ms "every0",
// due at 100, comes before "ten", due at 110, although "ten" was created first.
TEST_F(Timers, ZeroAndShortDelaysFireOnTheNextFrame) {
  auto& t = engine.timers;
  t.after(0, 0, [&] { note("outside"); });
  t.after(0, 100, [&] {
    note("first");
    t.after(0, 0, [&] { note("zero"); });
    t.after(0, 10, [&] { note("ten"); });
    t.every(0, 0, [&] { note("every0"); });
  });
  engine.runUntil(166);
  EXPECT_EQ(log, (Strings{"33 outside", "100 first", "133 zero", "133 every0", "133 ten", "166 every0"}));
}

// The pause at 400 leaves 600 ms, so after the resume at 2000 the timer is due at 2600. A repeated
// pause or resume must not change that.
TEST_F(Timers, PauseKeepsTheRemainingTimeAndResumeCountsFromThen) {
  auto& t = engine.timers;
  auto id = t.after(0, 1000, [&] { note("fired"); });
  engine.runUntil(400);
  t.pause(id);
  t.pause(id);  // a second pause changes nothing
  EXPECT_TRUE(t.paused(id));
  engine.runUntil(2000);
  EXPECT_TRUE(log.empty());
  t.resume(id);
  t.resume(id);
  EXPECT_FALSE(t.paused(id));
  engine.runUntil(2566);
  EXPECT_TRUE(log.empty());
  engine.runUntil(2700);
  EXPECT_EQ(log, (Strings{"2600 fired"}));
}

TEST_F(Timers, PausedRepeatingTimerResumesWithItsPeriod) {
  auto& t = engine.timers;
  auto id = t.every(0, 100, [&] { note("tick"); });
  engine.runUntil(333);
  t.pause(id);  // 67 ms left of the period
  engine.runUntil(1000);
  // The 67 ms left make the next tick due at 1067, which the frame at 1100 serves.
  t.resume(id);
  engine.runUntil(1300);
  EXPECT_EQ(log, (Strings{"100 tick", "200 tick", "300 tick", "1100 tick", "1200 tick", "1300 tick"}));
}

TEST_F(Timers, RepeatingTimerFiresEveryPeriodAndAtMostOncePerFrame) {
  auto& t = engine.timers;
  int slow = 0, fast = 0;
  t.every(0, 100, [&] { ++slow; });
  // Declared before the timer is made, because the callback captures it by reference and reads it
  // only once it has been assigned.
  eng::TimerId fastId;
  fastId = t.every(0, 10, [&] {
    if (++fast == 5) t.cancel(fastId);  // from inside its own callback
  });
  engine.runUntil(1000);
  EXPECT_EQ(slow, 10);
  EXPECT_EQ(fast, 5);
  EXPECT_FALSE(t.alive(fastId));
  EXPECT_EQ(t.liveCount(), 1u);
}

// Calls through the handle of a fired timer, or through an empty handle, do nothing. Above all
// they must not touch "later", which was created after the first timer had ended.
TEST_F(Timers, HandlesOfFiredTimersAreDead) {
  auto& t = engine.timers;
  auto once = t.after(0, 100, [&] { note("once"); });
  engine.runUntil(100);
  auto later = t.after(0, 500, [&] { note("later"); });
  EXPECT_FALSE(t.alive(once));
  t.pause(once);
  EXPECT_FALSE(t.paused(once));
  t.resume(once);
  t.cancel(once);
  t.cancel(eng::TimerId{});
  EXPECT_TRUE(t.alive(later));
  engine.runUntil(1000);
  EXPECT_EQ(log, (Strings{"100 once", "600 later"}));

  // A timer pauses or cancels nothing once it has fired, even from its own callback.
  eng::TimerId self;
  self = t.after(0, 100, [&] {
    t.pause(self);
    note("self");
  });
  engine.runUntil(1200);
  EXPECT_FALSE(t.paused(self));
  EXPECT_EQ(t.liveCount(), 0u);
}

TEST_F(Timers, CallbackCanStopLaterTimersOfTheSameFrame) {
  auto& t = engine.timers;
  eng::TimerId cancelled, paused;
  t.after(0, 100, [&] {
    note("first");
    t.cancel(cancelled);
    t.pause(paused);
  });
  cancelled = t.after(0, 100, [&] { note("cancelled"); });
  paused = t.after(0, 100, [&] { note("paused"); });
  engine.runUntil(300);
  EXPECT_EQ(log, (Strings{"100 first"}));
  t.resume(paused);
  engine.runUntil(400);
  EXPECT_EQ(log, (Strings{"100 first", "333 paused"}));  // 0 ms left: the next frame
}

// At 100 ms the repeating timer is due again, but "1a" was created before it and cancels owner 1
// first. Owner 2's timer in the same frame still fires.
TEST_F(Timers, CancelOwnerEndsOnlyThatOwnersTimers) {
  auto& t = engine.timers;
  t.after(1, 100, [&] {
    note("1a");
    t.cancelOwner(1);
  });
  t.after(1, 100, [&] { note("1b"); });
  t.every(1, 50, [&] { note("1 every"); });
  t.after(2, 100, [&] { note("2"); });
  engine.runUntil(500);
  EXPECT_EQ(log, (Strings{"66 1 every", "100 1a", "100 2"}));
  EXPECT_EQ(t.liveCount(), 0u);
}

}  // namespace
}  // namespace enginetest
