#include <set>

#include "level_fixture.h"

namespace battletest {
namespace {

struct Shape {
  int w, h;
};

class ResizeTest : public LevelTest, public ::testing::WithParamInterface<Shape> {};

// A live resize keeps every control at its place from the new edges, on
// screen and touchable, and the round goes on: a full key sweep still
// carries the knob across its whole travel.
TEST_P(ResizeTest, ControlsKeepTheirPlaceAtTheNewEdgesMidRound) {
  start();
  runUntil(5000);
  const int clock = level().round.clockSeconds();
  engine->resize(GetParam().w, GetParam().h);
  const eng::StageFrame& f = engine->stage;
  game::battle::Level& lv = level();
  EXPECT_EQ(lv.R, f.R);
  EXPECT_DOUBLE_EQ(lv.pause.pauseButton->x, f.R - 20);
  EXPECT_DOUBLE_EQ(lv.pause.pauseButton->y, f.T + 10);
  EXPECT_DOUBLE_EQ(lv.aimKnob->x, f.R - 50);
  EXPECT_DOUBLE_EQ(lv.aimKnob->y, f.B - 20);
  EXPECT_DOUBLE_EQ(lv.aimTrack->x, f.R - 110);
  EXPECT_DOUBLE_EQ(lv.fireButton->x, f.L + 50);
  EXPECT_DOUBLE_EQ(lv.fireButton->y, f.B - 25);
  EXPECT_DOUBLE_EQ(lv.hud.clockText->x, f.L + 20);
  EXPECT_DOUBLE_EQ(lv.hud.clockText->y, f.T + 10);
  // Each control's middle is well inside the screen, where a finger finds it.
  for (const eng::Obj& o : {lv.pause.pauseButton, lv.aimKnob, lv.fireButton}) {
    EXPECT_GE(o->x, f.L + 10) << o->name;
    EXPECT_LE(o->x, f.R - 10) << o->name;
    EXPECT_GE(o->y, f.T + 10) << o->name;
    EXPECT_LE(o->y, f.B - 10) << o->name;
  }

  engine->controls.key("left", eng::KeyPhase::Down);
  runUntil(6700);
  engine->controls.key("left", eng::KeyPhase::Up);
  EXPECT_DOUBLE_EQ(lv.aimKnob->x, f.R - 174);
  EXPECT_EQ(lv.aimPose, 1) << "the sweep ended low on the left";
  EXPECT_EQ(lv.round.clockSeconds(), clock + 1);

  // A touch on the pause button where it now is pauses the round.
  touch(eng::TouchPhase::Began, f.R - 20, f.T + 10);
  touch(eng::TouchPhase::Ended, f.R - 20, f.T + 10);
  EXPECT_TRUE(lv.round.paused);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ResizeTest,
                         ::testing::Values(Shape{1280, 400}, Shape{320, 200}, Shape{4000, 600}, Shape{800, 800}),
                         [](const auto& info) {
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
}  // namespace battletest
