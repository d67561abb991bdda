// Objects placed from the screen's edges after a live resize.
#include "engine/edges.h"

#include "engine_fixture.h"

namespace enginetest {
namespace {

struct Screen {
  int width, height;
};

class FullScreenObject : public EngineTest, public ::testing::WithParamInterface<Screen> {
protected:
  // A picture stretched over the whole visible screen, as the backdrops are.
  eng::Obj stretched() {
    const eng::StageFrame& s = engine.stage;
    auto cover = engine.display.newRect(0, {s.R - s.L, s.B - s.T}, {});
    cover->x = (s.L + s.R) / 2;
    cover->y = (s.T + s.B) / 2;
    return eng::pin(cover, eng::EdgeX::Span, eng::EdgeY::Span);
  }
  void expectCoversTheScreen(const eng::Obj& cover) {
    const eng::StageFrame& s = engine.stage;
    EXPECT_DOUBLE_EQ(cover->x - cover->width / 2, s.L);
    EXPECT_DOUBLE_EQ(cover->x + cover->width / 2, s.R);
    EXPECT_DOUBLE_EQ(cover->y - cover->height / 2, s.T);
    EXPECT_DOUBLE_EQ(cover->y + cover->height / 2, s.B);
  }
};

TEST_P(FullScreenObject, CoversTheNewScreenEdgeToEdgeAndAgainWhenItComesBack) {
  const auto cover = stretched();
  engine.resize(GetParam().width, GetParam().height);
  expectCoversTheScreen(cover);
  engine.resize(960, 640);
  expectCoversTheScreen(cover);
}

INSTANTIATE_TEST_SUITE_P(Screens, FullScreenObject,
                         ::testing::Values(Screen{1136, 640},   // wider: bands left and right
                                           Screen{960, 720},    // taller: bands top and bottom
                                           Screen{1920, 1080},  // another scale as well
                                           Screen{480, 320}),   // the same shape, smaller
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// The level's sky: placed off the middle, it grows at its own shape until it
// covers a window of any shape from 1:3 to 5:1, and never shrinks below its
// natural size.
TEST_F(EngineTest, ACoveringBackdropCoversEveryShapeAtItsOwnShape) {
  auto sky = engine.display.newRect(0, {960, 640}, {});
  sky->x = 240;
  sky->y = 210;
  eng::pin(sky, eng::EdgeX::Cover);
  for (const auto& [w, h] : {std::pair{400, 1200}, {400, 800}, {960, 640}, {3000, 700}, {3200, 640}, {960, 640}}) {
    engine.resize(w, h);
    const eng::StageFrame& s = engine.stage;
    EXPECT_EQ(sky->xScale, sky->yScale) << w << "x" << h;
    EXPECT_GE(sky->xScale, 1);
    EXPECT_LE(sky->x - sky->width * sky->xScale / 2, s.L + 1e-9) << w << "x" << h;
    EXPECT_GE(sky->x + sky->width * sky->xScale / 2, s.R - 1e-9) << w << "x" << h;
    EXPECT_LE(sky->y - sky->height * sky->yScale / 2, s.T + 1e-9) << w << "x" << h;
    EXPECT_GE(sky->y + sky->height * sky->yScale / 2, s.B - 1e-9) << w << "x" << h;
  }
  EXPECT_EQ(sky->xScale, 1) << "back at the first shape, its natural size";
}

}  // namespace
}  // namespace enginetest
