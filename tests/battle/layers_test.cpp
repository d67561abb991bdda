#include <algorithm>

#include "battle/round_end.h"
#include "level_fixture.h"

namespace battletest {
namespace {

using eng::Obj;
using game::battle::Level;

class LayersTest : public LevelTest {
protected:
  Level& lv() { return level(); }
  Obj story(int n) { return *lv().timeline.storyPanels.find(n); }
  // Drawing depth: 0 is the front.
  long depth(const Obj& o) {
    const auto order = engine->display.frontToBack();
    return std::find(order.begin(), order.end(), o.get()) - order.begin();
  }
};

// Monsters walk beneath everything a player reads or presses; the panels
// that ask or report lie over the story panels and the HUD.
TEST_F(LayersTest, MonstersLieBeneathTheControlsTheHudAndEveryPanel) {
  start("level1");
  runUntil(6000);
  ASSERT_GE(lv().leftMonsterCount, 1);
  const Obj monster = lv().leftMonsters[1];
  auto& p = lv().pause;
  const auto& r = lv().result;
  for (const Obj& o : {lv().fireButton, lv().aimKnob, lv().aimTrack, lv().rightAimMarker, lv().hud.targetBoard,
                       lv().hud.diamondCount, story(8), story(3), p.pauseMenuPanel, p.pauseMenuButtons[1], p.quitPanel,
                       p.quitPromptButtons[2], r.winPanel, r.failPanel, r.nextButton}) {
    EXPECT_LT(depth(o), depth(monster)) << o->name;
  }
  for (const Obj& o : {p.pauseMenuPanel, p.pauseMenuButtons[3], p.quitPanel, p.quitPromptButtons[1]}) {
    for (int n : {2, 3, 4, 5, 8}) EXPECT_LT(depth(o), depth(story(n))) << o->name << " over story panel " << n;
    EXPECT_LT(depth(o), depth(lv().hud.targetBoard)) << o->name;
  }
  EXPECT_LT(depth(p.quitPanel), depth(p.pauseMenuButtons[1])) << "the quit prompt opens over the pause menu";
  EXPECT_LT(depth(r.winPanel), depth(story(8)));
  EXPECT_LT(depth(lv().fireButton), depth(lv().leftAimMarker)) << "at the low-left aim the marker reaches the button";
  lv().aimKnob->toFront();  // as a grab does
  EXPECT_LT(depth(p.quitPanel), depth(lv().aimKnob)) << "a grabbed knob stays beneath the panels";
}

// A story panel due before the round's end does not come up over the result
// screen, and one that is up when the round ends goes.
TEST_F(LayersTest, TheRoundsStoryPanelsGiveWayToTheResultScreen) {
  start("level1");
  runUntil(3000);
  ASSERT_EQ(story(3)->alpha, 1);
  winRound();
  runUntil(3500);
  EXPECT_EQ(story(3)->alpha, 0) << "up at the end: popped out";
  runUntil(46000);
  EXPECT_EQ(story(4)->alpha, 0) << "due at 24 s";
  EXPECT_EQ(story(8)->alpha, 0) << "due at 44 s";
}

struct Box {
  double left, top, right, bottom;
};
Box box(const eng::DisplayObject& o, double scale) {
  const double w = o.width * scale / 2, h = o.height * scale / 2;
  return {o.x - w, o.y - h, o.x + w, o.y + h};
}
bool overlap(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class ResultStoryPanels : public LayersTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

// Shown on the result screen, panels 6, 7 and 9 stay whole on the screen
// and off the time texts and the buttons, over the result panel.
TEST_P(ResultStoryPanels, StayWholeAndClearOfTheTimesAndButtons) {
  for (bool won : {true, false}) {
    start("level1", GetParam().first, GetParam().second);
    runUntil(1000);
    won ? winRound() : loseRound();
    runUntil(now() + 4000);
    const auto& r = lv().result;
    const double shown = lv().layers.resultPanelScale;
    std::vector<const eng::DisplayObject*> clear;
    for (const Obj& o : {r.finalTimeText, r.bestTimeText, r.nextButton, r.reloadButton, r.resultMenuButton}) {
      if (o->alpha > 0) clear.push_back(o.get());
    }
    for (int n : won ? std::vector<int>{7, 9} : std::vector<int>{6}) {
      const Obj p = story(n);
      ASSERT_EQ(p->alpha, 1) << n;
      EXPECT_EQ(p->xScale, shown);
      const Box b = box(*p, p->xScale);
      EXPECT_GE(b.left, lv().L) << n;
      EXPECT_LE(b.right, lv().R) << n;
      EXPECT_GE(b.top, lv().T) << n;
      EXPECT_LE(b.bottom, lv().B) << n;
      for (const eng::DisplayObject* o : clear) EXPECT_FALSE(overlap(b, box(*o, 1))) << n << " covers " << o->name;
      EXPECT_LT(depth(p), depth(won ? r.winPanel : r.failPanel)) << n;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, ResultStoryPanels,
                         ::testing::Values(std::pair{960, 640}, std::pair{1280, 600}, std::pair{1136, 640}));

}  // namespace
}  // namespace battletest
