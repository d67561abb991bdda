// What the player's fingers and ears meet around a round's end and when a
// level is left: hidden controls that stay quiet, and sounds that end with
// the level.
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "level_fixture.h"

namespace battletest {
namespace {

using eng::TouchPhase;
using game::battle::Level;

struct Screen {
  int width, height;
};

class HiddenControls : public LevelTest, public ::testing::WithParamInterface<Screen> {
protected:
  void press(const eng::Obj& o, int id) { touch(TouchPhase::Began, o->x, o->y, id); }
  void lift(const eng::Obj& o, int id) { touch(TouchPhase::Ended, o->x, o->y, id); }
  bool pauseMenuShown() { return level().pause.pauseMenuPanel->alpha > 0; }
};

// A no-input round is lost at 83 000 ms, which hides the pause button under
// a finger that pressed it at 82 950 ms: lifting it at 83 100 ms opens nothing.
TEST_P(HiddenControls, PauseButtonHiddenByTheLossUnderAFingerDoesNotOpenTheMenu) {
  start("level2", GetParam().width, GetParam().height);
  Level& lv = level();
  runUntil(82950);
  ASSERT_FALSE(hasLost(lv)) << "still playing";
  press(lv.pause.pauseButton, 1);
  runUntil(83100);
  ASSERT_TRUE(hasLost(lv)) << "lost meanwhile";
  ASSERT_EQ(lv.pause.pauseButton->alpha, 0);
  lift(lv.pause.pauseButton, 1);
  EXPECT_FALSE(pauseMenuShown());
  EXPECT_FALSE(lv.round.paused);
  runUntil(84000);
  EXPECT_FALSE(pauseMenuShown());
}

// Two fingers on Continue: the first lift resumes the round and hides the
// menu, the second lifts off a hidden button and resumes nothing more.
TEST_P(HiddenControls, TwoFingersOnContinueResumeTheRoundOnce) {
  start("level1", GetParam().width, GetParam().height);
  Level& lv = level();
  runUntil(10000);
  const int beforePause = lv.leftMonsterCount;  // six seconds of one chain, from the round start
  press(lv.pause.pauseButton, 1);
  lift(lv.pause.pauseButton, 1);
  ASSERT_TRUE(pauseMenuShown());
  runUntil(20000);  // the spawn links pending at the pause have run out
  const eng::Obj& resume = lv.pause.pauseMenuButtons[1];
  press(resume, 1);
  press(resume, 2);
  engine->frame();
  lift(resume, 1);
  EXPECT_FALSE(pauseMenuShown());
  engine->frame();
  lift(resume, 2);
  // One spawner chain per side: six more seconds make as many as the first six.
  const int before = lv.leftMonsterCount;
  runUntil(now() + 6000);
  EXPECT_LE(lv.leftMonsterCount - before, beforePause + 1) << "one spawner chain per side";
  EXPECT_GE(lv.leftMonsterCount - before, beforePause - 1);
}

INSTANTIATE_TEST_SUITE_P(Screens, HiddenControls,
                         ::testing::Values(Screen{960, 640}, Screen{1136, 640}, Screen{1280, 600}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// The channels of the event log that were played and are neither stopped
// nor hushed, by the time of each line.
std::set<long long> stillSounding(const std::vector<std::string>& lines, eng::Ms until) {
  std::set<long long> sounding;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    eng::Ms at = 0;
    std::string what;
    in >> at >> what;
    if (at > until) break;
    if (what == "sound") {
      std::string verb, key, loop;
      long long channel = 0;
      in >> verb;
      if (verb == "play") {
        // The key may hold blanks: the channel is the last word.
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        sounding.insert(std::stoll(words.back()));
      } else if (in >> channel) {
        sounding.erase(channel);
      }
    } else if (what == "hush") {
      for (long long channel = 0; in >> channel;) sounding.erase(channel);
    }
  }
  return sounding;
}

// Whatever the level started, its music, the opening roar or the defeat
// laugh, has stopped by the time the next scene is shown.
struct WayOut {
  const char* name;
  eng::Ms leaveAt;  // the button is released then
  bool afterTheLoss;
  const char* next;
};

class LeavingALevel : public LevelTest, public ::testing::WithParamInterface<WayOut> {};

TEST_P(LeavingALevel, SilencesEverythingItStarted) {
  const WayOut& w = GetParam();
  start("level1", 1280, 600);
  Level& lv = level();
  runUntil(w.leaveAt);
  eng::Obj button;
  if (w.afterTheLoss) {
    ASSERT_TRUE(hasLost(lv));
    button = lv.result.reloadButton;
  } else {
    touch(TouchPhase::Began, lv.pause.pauseButton->x, lv.pause.pauseButton->y, 1);
    touch(TouchPhase::Ended, lv.pause.pauseButton->x, lv.pause.pauseButton->y, 1);
    button = lv.pause.pauseMenuButtons[3];
  }
  touch(TouchPhase::Began, button->x, button->y, 2);
  touch(TouchPhase::Ended, button->x, button->y, 2);
  const eng::Ms released = now();
  runUntil(released + 1100);
  ASSERT_EQ(engine->scenes.current(), w.next);
  EXPECT_FALSE(stillSounding(engine->events.lines(), released).empty()) << "the level had sounds going";
  EXPECT_EQ(stillSounding(engine->events.lines(), now()), std::set<long long>{});
}

INSTANTIATE_TEST_SUITE_P(Ways, LeavingALevel,
                         ::testing::Values(WayOut{"MenuAtTwoSeconds", 2000, false, "MenuPerge"},
                                           WayOut{"ReloadAfterTheLoss", 85000, true, "LoadingPageOne"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace battletest
