#include "engine/frame_pacer.h"

#include <gtest/gtest.h>

namespace enginetest {
namespace {

using eng::FramePacer;

TEST(FramePacer, SleepsUntilTheFrameIsDueInOneGo) {
  const struct {
    std::int64_t elapsed, frame;
    std::uint32_t sleep;
  } cases[] = {
      {0, 0, 0},           // the first frame is due at once
      {0, 1, 34},          // the second at 33 333 us
      {33'000, 1, 1},      // a part of a millisecond left is a whole one
      {33'333, 1, 0},      // due
      {50'000, 1, 0},      // late
      {40'000, 2, 27},     // the third at 66 666 us
      {1'000'000, 30, 0},  // frame 30 is due at one second
      {1'000'000, 31, 34},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.elapsed << " us, frame " << c.frame);
    EXPECT_EQ(FramePacer::sleepMillis(c.elapsed, c.frame), c.sleep);
  }
}

TEST(FramePacer, ALateFrameIsNotDrawnButEveryFifthIs) {
  FramePacer pacer;
  EXPECT_TRUE(pacer.shouldDraw(10'000, 1)) << "on time";
  // Two seconds behind: only every fifth frame is drawn while it catches up.
  std::string drawn;
  for (int frame = 2; frame <= 12; ++frame) drawn += pacer.shouldDraw(2'000'000, frame) ? 'D' : '.';
  EXPECT_EQ(drawn, "....D....D.");
  EXPECT_TRUE(pacer.shouldDraw(2'000'000, 61)) << "caught up";
}

}  // namespace
}  // namespace enginetest
