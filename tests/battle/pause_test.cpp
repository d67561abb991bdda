#include "battle/pause.h"

#include <string>
#include <vector>

#include "battle/hud.h"
#include "level_fixture.h"

namespace battletest {
namespace {

using eng::Ms;
using eng::TouchPhase;
using game::battle::Level;
constexpr double cx = Level::cx, cy = Level::cy;

class PauseTest : public LevelTest {
protected:
  // A finger down and up again on the centre of `obj`.
  void tap(const eng::Obj& obj, int id = 0) {
    const double x = obj->x, y = obj->y;
    touch(TouchPhase::Began, x, y, id);
    touch(TouchPhase::Ended, x, y, id);
  }
  bool back() { return engine->input.key("back", eng::KeyPhase::Up); }

  const eng::Obj& menuButton(int i) { return level().pause.pauseMenuButtons[i]; }
  const eng::Obj& promptButton(int i) { return level().pause.quitPromptButtons[i]; }

  bool menuShown() {
    Level& lv = level();
    bool all = lv.pause.pauseMenuPanel->alpha == 1;
    for (int i = 1; i <= 3; ++i) all = all && menuButton(i)->alpha == 1;
    return all;
  }
  bool menuHidden() {
    Level& lv = level();
    bool none = lv.pause.pauseMenuPanel->alpha == 0;
    for (int i = 1; i <= 3; ++i) none = none && menuButton(i)->alpha == 0;
    return none;
  }
  bool promptShown() {
    Level& lv = level();
    return lv.pause.quitPanel->alpha == 1 && promptButton(1)->alpha == 1 && promptButton(2)->alpha == 1;
  }
  bool promptHidden() {
    Level& lv = level();
    return lv.pause.quitPanel->alpha == 0 && promptButton(1)->alpha == 0 && promptButton(2)->alpha == 0;
  }

  // Whether the round stands still: its own time is held and the physics stopped.
  void expectPaused(bool paused) {
    Level& lv = level();
    EXPECT_EQ(lv.round.paused, paused);
    EXPECT_EQ(engine->clock.held(lv.scene.id()), paused);
    EXPECT_EQ(engine->physics.running(), !paused);
  }

  struct Clocks {
    double energy;
    int clock, gameSecond;
  };
  Clocks clocks() {
    Level& lv = level();
    return {lv.round.energy(), lv.round.clockSeconds(), lv.round.gameSecond};
  }

  // Loses the round at the next energy tick.
  void loseRound() {
    level().round.setEnergy(0.5);
    runUntil(now() + 1000);
    ASSERT_TRUE(hasLost(level()));
  }
};

TEST_F(PauseTest, PauseAndContinueFreezeEnergyClockAndGameSeconds) {
  start("level2");
  Level& lv = level();
  runUntil(10000);
  const Clocks at = clocks();
  tap(lv.pause.pauseButton);
  EXPECT_TRUE(menuShown());
  EXPECT_EQ(lv.pause.pauseButton->alpha, 1) << "the pause button stays";
  expectPaused(true);

  runUntil(15000);
  tap(lv.pause.pauseButton);  // again while open: nothing changes
  expectPaused(true);
  runUntil(20000);
  const Clocks still = clocks();
  EXPECT_EQ(still.energy, at.energy);
  EXPECT_EQ(still.clock, at.clock);
  EXPECT_EQ(still.gameSecond, at.gameSecond);

  tap(menuButton(1));
  EXPECT_TRUE(menuHidden());
  expectPaused(false);
  EXPECT_FALSE(lv.carriers.flightSteps[1][0]) << "no carrier sets off at the Continue: none flew before the pause";
  EXPECT_FALSE(lv.carriers.check);

  // Each tick was paused with 1000 ms to go, so three more come by 23 s.
  runUntil(23000);
  const Clocks later = clocks();
  EXPECT_EQ(later.clock, at.clock + 3);
  EXPECT_NEAR(later.energy, at.energy - 3 * 0.4, 1e-9);
  if (at.gameSecond > 0) {
    EXPECT_EQ(later.gameSecond, at.gameSecond + 3);
  }
}

TEST_F(PauseTest, BackKeyOpensTheQuitPromptOnceAndCloseResumes) {
  start("level1");
  Level& lv = level();
  runUntil(10000);
  EXPECT_TRUE(engine->input.key("back", eng::KeyPhase::Down)) << "every key is handled";
  EXPECT_TRUE(promptHidden()) << "the prompt opens on the release";
  EXPECT_TRUE(back());
  EXPECT_TRUE(promptShown());
  EXPECT_TRUE(menuHidden());
  EXPECT_EQ(lv.pause.pauseButton->alpha, 0);
  EXPECT_TRUE(lv.pause.quitPromptShown);
  EXPECT_FALSE(lv.pause.backKeyArmed);
  expectPaused(true);
  const Clocks at = clocks();

  runUntil(12000);
  EXPECT_TRUE(back()) << "a second back is handled and does nothing";
  EXPECT_TRUE(promptShown());
  expectPaused(true);
  EXPECT_FALSE(engine->system.exitRequested());

  tap(promptButton(1));
  EXPECT_TRUE(promptHidden());
  EXPECT_EQ(lv.pause.pauseButton->alpha, 1);
  EXPECT_FALSE(lv.pause.quitPromptShown);
  EXPECT_TRUE(lv.pause.backKeyArmed);
  expectPaused(false);
  runUntil(13000);
  EXPECT_EQ(clocks().clock, at.clock + 1);

  EXPECT_TRUE(back()) << "Close re-arms the back key";
  EXPECT_TRUE(promptShown());
}

TEST_F(PauseTest, CloseOverThePauseMenuClosesBothAndResumesTheHeldCycle) {
  start("level2");
  Level& lv = level();
  runUntil(30000);
  tap(lv.pause.pauseButton);
  back();
  EXPECT_TRUE(promptShown());
  EXPECT_TRUE(menuShown()) << "the prompt opens over the menu";
  EXPECT_EQ(lv.pause.pauseButton->alpha, 0);

  const eng::TimerId cycle = lv.carriers.cycle;
  EXPECT_TRUE(engine->clock.held(lv.scene.id())) << "the pause holds the carrier cycle";
  tap(promptButton(1));
  EXPECT_TRUE(promptHidden());
  EXPECT_TRUE(menuHidden()) << "no PAUSED left over a running round";
  expectPaused(false);
  EXPECT_EQ(lv.carriers.cycle, cycle) << "the held link goes on; none is added";
  EXPECT_FALSE(engine->timers.paused(cycle));
}

// The prompt over the pause menu is the only thing the player can reach: a
// tap on its text (over the menu's Reload), Tab and the arrows reach
// its two buttons and nothing under it.
TEST_F(PauseTest, NothingUnderTheQuitPromptCanBeReached) {
  start("level1");
  Level& lv = level();
  runUntil(10000);
  tap(lv.pause.pauseButton);
  back();
  ASSERT_TRUE(promptShown() && menuShown());
  const long long scene = lv.scene.id();

  tap(menuButton(2));  // Reload's place, under the prompt's text
  tap(menuButton(1));  // Continue's
  runUntil(12000);
  EXPECT_EQ(engine->scenes.scene("level1")->id(), scene) << "the round was not reloaded";
  EXPECT_TRUE(promptShown() && menuShown());
  expectPaused(true);

  eng::Controls& keys = engine->controls;
  const auto press = [&keys](const char* name) {
    keys.key(name, eng::KeyPhase::Down);
    keys.key(name, eng::KeyPhase::Up);
  };
  std::vector<const eng::DisplayObject*> reached;
  for (const char* name : {"tab", "tab", "tab", "shift_tab", "right", "left", "down", "up"}) {
    press(name);
    reached.push_back(keys.focus().focused());
  }
  for (const eng::DisplayObject* o : reached) {
    EXPECT_TRUE(o == promptButton(1).get() || o == promptButton(2).get()) << (o ? o->name : "no focus");
  }
  EXPECT_EQ(reached[0], promptButton(1).get()) << "the first focus is Close";
}

// However often and however quickly the player pauses, one spawner chain
// runs per side and one carrier cycle: the spawn rate and the carriers'
// rhythm stay what they were.
TEST_F(PauseTest, QuickPausesKeepOneSpawnerChainPerSideAndOneCarrierCycle) {
  start("level1");
  Level& lv = level();
  runUntil(25000);
  lv.gunmanHead->x = cx;  // where no carrier hits, so the round lasts
  for (int i = 0; i < 3; ++i) {
    tap(lv.pause.pauseButton);
    runUntil(now() + 100);
    tap(menuButton(1));
    runUntil(now() + 100);
  }
  // Two fingers lifted from Continue at once resume no more than one.
  tap(lv.pause.pauseButton);
  const eng::Obj& go = menuButton(1);
  touch(TouchPhase::Began, go->x, go->y, 3);
  touch(TouchPhase::Began, go->x + 5, go->y, 4);
  touch(TouchPhase::Ended, go->x, go->y, 3);
  touch(TouchPhase::Ended, go->x + 5, go->y, 4);
  EXPECT_FALSE(lv.round.paused);
  const int left = lv.leftMonsterCount, right = lv.rightMonsterCount;
  const auto birds = events("sound play BirdSound").size();
  runUntil(now() + 10000);
  // One chain spawns every 600 ms plus its 1000 ms walk (800 ms for the right).
  EXPECT_LE(lv.leftMonsterCount - left, 7);
  EXPECT_LE(lv.rightMonsterCount - right, 7);
  EXPECT_GE(lv.leftMonsterCount - left, 5);
  runUntil(now() + 50000);
  EXPECT_EQ(events("sound play BirdSound").size() - birds, 5u) << "a carrier every 12 s";
}

// A pause before the round start holds it: no timeline, no spawner, no
// carrier behind the pause menu, and all of them start on time after it.
TEST_F(PauseTest, APauseBeforeTheRoundStartHoldsTheWholeRound) {
  start("level1");
  Level& lv = level();
  runUntil(2000);
  tap(lv.pause.pauseButton);
  runUntil(60000);
  EXPECT_EQ(lv.round.gameSecond, 0);
  EXPECT_EQ(lv.leftMonsterCount + lv.rightMonsterCount, 0);
  EXPECT_FALSE(lv.carriers.flightSteps[1][0]) << "no carrier";
  EXPECT_TRUE(events("timeline:").empty()) << "no blast";
  tap(menuButton(1));
  runUntil(61900);
  EXPECT_FALSE(lv.leftSpawnerRunning) << "the round starts 2000 ms after the Continue";
  runUntil(62100);
  EXPECT_TRUE(lv.leftSpawnerRunning);
  runUntil(79950);
  EXPECT_FALSE(lv.carriers.flightSteps[1][0]) << "the carriers come 22 s into the unpaused round";
  runUntil(80050);
  EXPECT_TRUE(lv.carriers.flightSteps[1][0]);
}

// Once the clearing at game second 220 has stopped the spawners, a pause and
// its Continue leave them stopped.
TEST_F(PauseTest, ContinueAfterTheClearingStartsNoSpawning) {
  start("level1");
  Level& lv = level();
  lv.gunmanHead->x = cx;
  while (lv.round.gameSecond < 221) runUntil(now() + 1000);
  ASSERT_FALSE(hasLost(lv));
  EXPECT_FALSE(lv.spawning);
  tap(lv.pause.pauseButton);
  tap(menuButton(1));
  runUntil(now() + 1000);  // a spawn already waiting comes; after it none
  const int made = lv.leftMonsterCount + lv.rightMonsterCount;
  runUntil(now() + 3000);
  EXPECT_FALSE(lv.spawning);
  EXPECT_EQ(lv.leftMonsterCount + lv.rightMonsterCount, made);
}

struct LeaveCase {
  const char* name;
  const char* scene;
  int first, second;  // pause menu buttons: 2 reload, 3 menu
  const char* to;
};
const LeaveCase kLeaveCases[] = {
    {"ReloadThenMenuOnEasy", "level1", 2, 3, "LoadingPageOne"},
    {"ReloadThenMenuOnHard", "level2", 2, 3, "LoadingPageTwo"},
    {"MenuThenReload", "level1", 3, 2, "MenuPerge"},
};

class PauseLeaveTest : public PauseTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(PauseLeaveTest, OnlyTheFirstReleaseLeavesAfterOneSecond) {
  const LeaveCase c = GetParam();
  start(c.scene);
  runUntil(5000);
  tap(level().pause.pauseButton);
  tap(menuButton(c.first));
  EXPECT_TRUE(level().pause.leavingScene);
  EXPECT_TRUE(level().round.paused) << "the pause menu stays up while the level waits";
  runUntil(5500);
  tap(menuButton(c.second));
  EXPECT_EQ(events("sound play ButtonTap").size(), 1u);
  runUntil(5966);
  EXPECT_EQ(engine->scenes.current(), c.scene);
  EXPECT_TRUE(menuShown());
  runUntil(6000);
  EXPECT_EQ(engine->scenes.current(), c.to);
  runUntil(6600);
  EXPECT_EQ(engine->scenes.current(), c.to) << "the second release never takes effect";
}

INSTANTIATE_TEST_SUITE_P(Buttons, PauseLeaveTest, ::testing::ValuesIn(kLeaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PauseTest, ReloadStartsAFreshRound) {
  start("level1");
  runUntil(5000);
  tap(level().pause.pauseButton);
  tap(menuButton(2));
  runUntil(8100);  // the transit page waits 2000 ms
  ASSERT_EQ(engine->scenes.current(), "level1");
  Level& lv = level();
  EXPECT_FALSE(lv.round.paused);
  EXPECT_FALSE(lv.pause.leavingScene);
  EXPECT_TRUE(menuHidden());
  EXPECT_EQ(lv.pause.pauseButton->alpha, 1);
}

// Done ends the application at once, whatever state the level is in.
TEST_F(PauseTest, DoneEndsTheApplicationInAnyState) {
  for (const char* state : {"running", "over the pause menu", "after a loss"}) {
    SCOPED_TRACE(state);
    if (engine) TearDown();
    start("level1");
    runUntil(10000);
    if (std::string(state) == "over the pause menu") tap(level().pause.pauseButton);
    if (std::string(state) == "after a loss") loseRound();
    back();
    tap(promptButton(2));
    EXPECT_TRUE(engine->system.exitRequested());
    EXPECT_TRUE(level().pause.keyHandlerActive) << "no scene step runs first";
    EXPECT_EQ(engine->scenes.current(), "level1");
  }
}

TEST_F(PauseTest, BackAfterARoundEndOnlyOpensAndClosesThePrompt) {
  start("level1");
  Level& lv = level();
  runUntil(30000);
  loseRound();
  EXPECT_EQ(lv.pause.pauseButton->alpha, 0);
  const eng::TimerId cycle = lv.carriers.cycle, check = lv.carriers.check;

  back();
  EXPECT_TRUE(promptShown());
  tap(promptButton(1));
  EXPECT_TRUE(promptHidden());
  EXPECT_EQ(lv.pause.pauseButton->alpha, 0) << "the pause button stays hidden";
  EXPECT_TRUE(lv.pause.backKeyArmed);
  EXPECT_EQ(lv.carriers.cycle, cycle) << "no carrier cycle";
  EXPECT_EQ(lv.carriers.check, check) << "no bomb check";
  EXPECT_FALSE(lv.spawning) << "no spawner";
  EXPECT_FALSE(lv.round.paused) << "Close lifts the prompt's hold: the result screen goes on";
  const int clock = lv.round.clockSeconds(), gameSecond = lv.round.gameSecond;
  runUntil(now() + 3000);
  EXPECT_EQ(lv.round.clockSeconds(), clock) << "no round timer";
  EXPECT_EQ(lv.round.gameSecond, gameSecond);

  back();
  EXPECT_TRUE(promptShown()) << "the back key still opens it";
}

// Behind the pause menu a held fire button shoots nothing and scores nothing;
// the shots go on after the Continue.
TEST_F(PauseTest, FiringStandsStillWhilePaused) {
  start("level1");
  Level& lv = level();
  runUntil(5000);
  touch(TouchPhase::Began, lv.L + 50, lv.B - 25, 1);
  tap(lv.pause.pauseButton, 2);
  const auto before = events("sound play Shooting").size();
  const int diamonds = lv.round.diamonds();
  runUntil(15000);
  EXPECT_EQ(events("sound play Shooting").size(), before);
  EXPECT_EQ(lv.round.diamonds(), diamonds);
  EXPECT_TRUE(lv.firing) << "the finger still holds it";
  tap(menuButton(1), 2);
  runUntil(16000);
  EXPECT_GE(events("sound play Shooting").size(), before + 9) << "the gunshot loop runs every 100 ms again";
}

// Once the level is hidden its handler lets every key pass; after the level
// has been left the back key belongs to the next scene.
TEST_F(PauseTest, TheBackKeyNoLongerReachesALevelThatWasLeft) {
  start("level1");
  Level& lv = level();
  lv.pause.keyHandlerActive = false;
  EXPECT_FALSE(game::battle::backKeyHandler(lv, {"back", eng::KeyPhase::Up}));
  EXPECT_FALSE(lv.pause.quitPromptShown);
  lv.pause.keyHandlerActive = true;

  runUntil(5000);
  tap(lv.pause.pauseButton);
  tap(menuButton(3));
  runUntil(6000);
  ASSERT_EQ(engine->scenes.current(), "MenuPerge");
  EXPECT_TRUE(back()) << "the transit page swallows it";
  EXPECT_FALSE(engine->system.exitRequested());
  runUntil(8100);
  ASSERT_EQ(engine->scenes.current(), "menu");
}

}  // namespace
}  // namespace battletest
