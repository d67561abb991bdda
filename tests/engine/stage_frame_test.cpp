/*
 * Checks how a window of a given size is fitted around the 480 by 320 content area. Each case
 * gives a window size with the scale and visible edges expected for it. The same edges are then
 * reached a second way, by converting the window's corners to content units, and the centre is
 * converted back to pixels.
 */
#include "engine/stage_frame.h"

#include <gtest/gtest.h>

namespace {

struct Letterbox {
  int width, height;
  double scale, L, T, R, B;
};

class StageFrameFit : public ::testing::TestWithParam<Letterbox> {};

TEST_P(StageFrameFit, GivesTheVisibleEdgesInContentUnits) {
  const Letterbox& c = GetParam();
  const auto f = eng::StageFrame::fit(c.width, c.height);
  EXPECT_DOUBLE_EQ(f.scale, c.scale);
  EXPECT_NEAR(f.L, c.L, 1e-9);
  EXPECT_NEAR(f.T, c.T, 1e-9);
  EXPECT_NEAR(f.R, c.R, 1e-9);
  EXPECT_NEAR(f.B, c.B, 1e-9);
  // The screen's corners are the visible edges, and the content area is centred.
  const auto topLeft = f.toContent(0, 0);
  const auto bottomRight = f.toContent(c.width, c.height);
  EXPECT_NEAR(topLeft.x, c.L, 1e-9);
  EXPECT_NEAR(topLeft.y, c.T, 1e-9);
  EXPECT_NEAR(bottomRight.x, c.R, 1e-9);
  EXPECT_NEAR(bottomRight.y, c.B, 1e-9);
  const auto centre = f.toPixels({eng::StageFrame::cx, eng::StageFrame::cy});
  EXPECT_NEAR(centre.x, c.width / 2.0, 1e-9);
  EXPECT_NEAR(centre.y, c.height / 2.0, 1e-9);
}

// In these cases the scale is the smaller of width / 480 and height / 320, and the spare length is
// split evenly. For 1136x640 the scale is 2, so 568 units are visible across; the 88 spare ones
// put the edges at -44 and 524.
INSTANTIATE_TEST_SUITE_P(
    Windows, StageFrameFit,
    ::testing::Values(Letterbox{960, 640, 2, 0, 0, 480, 320},     // the content area's own shape
                      Letterbox{480, 320, 1, 0, 0, 480, 320},     //
                      Letterbox{1136, 640, 2, -44, 0, 524, 320},  // wider: bands left and right
                      Letterbox{1920, 1080, 3.375, -(1920 / 3.375 - 480) / 2, 0, 480 + (1920 / 3.375 - 480) / 2, 320},
                      Letterbox{960, 720, 2, 0, -20, 480, 340},  // taller: bands top and bottom
                      Letterbox{1024, 768, 1024 / 480.0, 0, -20, 480, 340}),
    [](const auto& info) { return std::to_string(info.param.width) + "x" + std::to_string(info.param.height); });

}  // namespace
