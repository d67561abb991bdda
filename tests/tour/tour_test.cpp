/*
 * Plays the Tour scene on the fixture's game clock and checks what is on the stage at given
 * milliseconds. The guide runs by itself up to the aim knob, then waits for a first drag and a
 * first shot; later times are counted from that shot. The tests feed touches and keys, move the
 * clock on with runUntil, and read the guide's panels by slot and the recorded events. Since the
 * story depends on the player's acts, a test has to drag the knob before it can use the fire
 * button.
 */
#include <algorithm>

#include "battle/level_fixture.h"
#include "battle/pause.h"
#include "battle/round_end.h"
#include "tour/guide.h"

namespace battletest {
namespace {

using game::battle::Level;
constexpr double cx = Level::cx, cy = Level::cy;

class TourTest : public LevelTest {
protected:
  void SetUp() override { start("Tour"); }
  // Valid only while the running level's variant is a Guide: the cast result is dereferenced
  // unchecked, so don't call it after the Tour has given way to another scene.
  game::tour::Guide& guide() { return *dynamic_cast<game::tour::Guide*>(level().variant.get()); }
  eng::Obj panel(int slot) { return guide().tourPanels[slot]; }
  // A full tap: began and ended at one point.
  void tap(double x, double y) {
    touch(eng::TouchPhase::Began, x, y);
    touch(eng::TouchPhase::Ended, x, y);
  }
  void dragKnob(double dx) {
    // The start point is read once, before the first touch, because the knob moves during the drag
    // and dx has to count from where it stood.
    const double x = level().aimKnob->x, y = level().aimKnob->y;
    touch(eng::TouchPhase::Began, x, y);
    touch(eng::TouchPhase::Moved, x + dx, y);
    touch(eng::TouchPhase::Ended, x + dx, y);
  }
  // 65000 ms: the gunman takes the stage at 51000 and the knob follows 14000 ms later.
  static constexpr eng::Ms kKnobShown = 51000 + 14000;
};

TEST_F(TourTest, StartsWithTheStageHiddenAndTheLittleGunmanPacing) {
  Level& lv = level();
  // These objects exist from the start and are only transparent, so alpha is what the test looks
  // at.
  for (const eng::Obj& o :
       {lv.gunmanBody, lv.gunmanHead, lv.gunmanGun, lv.aimTrack, lv.aimKnob, lv.fireButton, lv.rightAimMarker}) {
    EXPECT_EQ(o->alpha, 0) << o->name;
  }
  EXPECT_EQ(lv.backdrop->alpha, 1) << "no crossfade in the Tour";
  EXPECT_FALSE(lv.introBackdrop);
  EXPECT_EQ(lv.hitSpark, guide().walkingGunman) << "the little gunman takes the spark's part";
  runUntil(1166);
  EXPECT_GT(guide().walkingGunman->x, cx + 60) << "walked right";
  // The sign of xScale is the facing: 0.5 walking right, mirrored to -0.5 on the way back.
  EXPECT_EQ(guide().walkingGunman->xScale, 0.5);
  runUntil(2366);
  EXPECT_LT(guide().walkingGunman->x, cx - 60) << "and back left";
  EXPECT_EQ(guide().walkingGunman->xScale, -0.5);
  EXPECT_EQ(events("sound play"), std::vector<std::string>{"0 sound play TourBack loop 1"});
}

TEST_F(TourTest, PartOneEndsWaitingForTheFirstAim) {
  Level& lv = level();
  runUntil(26000);
  EXPECT_EQ(panel(5)->alpha, 1);
  runUntil(31000);
  EXPECT_GT(lv.leftMonsterCount + lv.rightMonsterCount, 0) << "the wave comes at 25800 ms";
  runUntil(48000);
  EXPECT_EQ(panel(7)->alpha, 1) << "the flash panel over the flash";
  runUntil(50100);
  EXPECT_EQ(panel(7)->alpha, 0);
  runUntil(51000);
  EXPECT_EQ(guide().walkingGunman->alpha, 0);
  EXPECT_EQ(lv.gunmanHead->alpha, 1);
  EXPECT_EQ(lv.gunmanHead->rotation, -25);
  // At 65000 - 34 = 64966 ms the knob is still hidden, which pins its appearance to the expected
  // moment.
  runUntil(kKnobShown - 34);
  EXPECT_EQ(lv.aimKnob->alpha, 0);
  tap(lv.aimKnob->x, lv.aimKnob->y);
  EXPECT_EQ(lv.aimKnob->x, lv.R - 50) << "a hidden knob takes no touches";
  runUntil(kKnobShown + 2000);
  EXPECT_DOUBLE_EQ(lv.aimKnob->alpha, 0.6);
  EXPECT_EQ(panel(14)->alpha, 1) << "Tour9 stays up while the guide waits";
  EXPECT_GT(panel(12)->alpha, 0) << "the aim prompt beats";
  // Another minute without input must change nothing: the guide waits for the player, not for a
  // timer.
  runUntil(kKnobShown + 60000);
  EXPECT_GT(panel(12)->alpha, 0) << "for as long as the player waits";
  EXPECT_EQ(lv.fireButton->alpha, 0);
  EXPECT_TRUE(events("service").empty()) << "the Tour sends nothing to the game service";
}

TEST_F(TourTest, FirstAimThenFirstShotThenPlay) {
  Level& lv = level();
  runUntil(kKnobShown + 100);
  dragKnob(-10);
  EXPECT_EQ(panel(12)->alpha, 0) << "the aim prompt stops for good";
  // No runUntil stands between the drag and these checks, so both changes have to happen while the
  // touch itself is handled.
  EXPECT_DOUBLE_EQ(lv.fireButton->alpha, 0.6) << "and the fire button shows at the same moment";
  runUntil(kKnobShown + 500);
  EXPECT_DOUBLE_EQ(lv.fireButton->alpha, 0.6);
  EXPECT_GT(panel(13)->alpha, 0) << "the fire prompt beats";
  // Only the first aim moves the guide on; a later drag must not bring the aim prompt back, as the
  // check at 1000 ms shows.
  dragKnob(-5);
  runUntil(kKnobShown + 1000);
  EXPECT_EQ(panel(12)->alpha, 0);

  // The zero point of part two: the times below are counted from this shot, however long the
  // player took to aim.
  const eng::Ms press = now();
  touch(eng::TouchPhase::Began, lv.fireButton->x, lv.fireButton->y, 1);
  touch(eng::TouchPhase::Ended, lv.fireButton->x, lv.fireButton->y, 1);
  EXPECT_EQ(panel(13)->alpha, 0);
  runUntil(press + 2200);
  EXPECT_EQ(lv.hud.targetBoard ? lv.hud.targetBoard->alpha : 1, 1);
  // A second press does not move part two.
  touch(eng::TouchPhase::Began, lv.fireButton->x, lv.fireButton->y, 1);
  touch(eng::TouchPhase::Ended, lv.fireButton->x, lv.fireButton->y, 1);
  // The second press came at press + 2200. Had it restarted part two, the play button would be due
  // at about press + 37000 and the check at press + 35000 would fail.
  runUntil(press + 34800 - 34);
  EXPECT_EQ(panel(18)->alpha, 0);
  runUntil(press + 35000);
  EXPECT_GT(panel(18)->alpha, 0) << "the play button";

  const eng::Ms played = now();
  // Tapped twice on purpose: the second tap must neither stop the music again nor open the loading
  // page a second time, which the two counts below check.
  tap(cx, cy - 10);
  tap(cx, cy - 10);
  EXPECT_EQ(events("sound stop 1").size(), 1u) << "the music stops at the first release";
  // 1000 ms until the loading page, 2000 ms on it, and 40 ms to let the next frame come.
  runUntil(played + 1000 + 2000 + 40);
  EXPECT_EQ(engine->scenes.current(), "level1");
  int toTransit = 0;
  for (const auto& l : events("scene LoadingPageOne")) toTransit += !l.empty();
  EXPECT_EQ(toTransit, 1);
  EXPECT_EQ(*app->saveStore->select(game::SaveStore::kSelect).at(0).at("tourggt"), "0")
      << "the level shown after the Tour clears the flag";
}

// The target panel sits below the board it explains, and the prompts stay
// large enough to read at the smallest point of their beat.
TEST_F(TourTest, PanelsLeaveTheirSubjectInSightAndPromptsStayReadable) {
  Level& lv = level();
  const eng::Obj board = lv.hud.targetBoard, target = panel(15);
  // y grows downwards and marks the centre, so this compares the panel's top edge with the board's
  // bottom edge.
  EXPECT_GE(target->y - target->height / 2, board->y + board->height / 2) << "Tour10 below the target board";
  runUntil(kKnobShown);
  double least = 1;
  // The prompt's scale keeps changing with the beat, so it is sampled every 33 ms over 1700 ms and
  // the smallest value kept.
  for (eng::Ms t = kKnobShown; t < kKnobShown + 1700; t += 33) {
    runUntil(t);
    least = std::min(least, panel(12)->yScale);
  }
  // Pixels on a 960 x 640 screen: two a unit. The word fills most of the prompt's height.
  EXPECT_GE(panel(12)->height * least * 2 * 0.75, 24) << "SLIDE at its smallest";
  EXPECT_EQ(panel(13)->height, panel(12)->height) << "FIRE! is as tall";
}

// The result panels' buttons of the Tour act: menu leads to the menu, reload
// plays the Tour again.
TEST_F(TourTest, ItsDefeatPanelsMenuAndReloadAct) {
  const struct {
    const char* button;
    const char* transit;
    const char* then;
  } cases[] = {{"resultMenuButton", "MenuPerge", "menu"}, {"reloadButton", "LoadingPageTour", "Tour"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    // Each case ends in another scene, so the Tour is started afresh for each button.
    start("Tour");
    runUntil(1000);
    loseRound();
    // The result panel needs time to come up; the button has to be fully opaque before it is
    // tapped.
    runUntil(now() + 2500);
    const game::battle::RoundEnd& r = level().result;
    const eng::Obj b = std::string(c.button) == "reloadButton" ? r.reloadButton : r.resultMenuButton;
    ASSERT_EQ(b->alpha, 1);
    const eng::Ms pressed = now();
    tap(b->x, b->y);
    // A second tap on the same button must not start a second change of scene; the event count at
    // the end of the case checks it.
    tap(b->x, b->y);
    // The change takes 1000 ms, so at 1100 the passing scene is current; it stays 2000 ms, and by
    // 3100 the target scene has replaced it.
    runUntil(pressed + 1100);
    EXPECT_EQ(engine->scenes.current(), c.transit);
    runUntil(pressed + 1000 + 2000 + 100);
    EXPECT_EQ(engine->scenes.current(), c.then);
    EXPECT_EQ(events(std::string("scene ") + c.transit).size(), 1u) << "once";
  }
}

// Skip leaves for the menu from the story panels, from over the quit prompt
// and by the keys, and counts the tour as done as the first level would.
TEST_F(TourTest, SkipLeadsToTheMenuWithTheTourDone) {
  for (const char* way : {"tap", "quit prompt", "keys"}) {
    SCOPED_TRACE(way);
    start("Tour");
    runUntil(5000);
    const eng::Obj skip = guide().skipButton;
    ASSERT_EQ(skip->alpha, 1);
    if (std::string(way) == "quit prompt") {
      // Opens the prompt over the story panels; the tap below then has to reach the skip button
      // although the prompt is up.
      game::battle::showQuitPrompt(level());
      runUntil(5500);
    }
    if (std::string(way) == "keys") {
      for (int i = 0; i < 2; ++i) {
        engine->controls.key("enter", eng::KeyPhase::Down);
        engine->controls.key("enter", eng::KeyPhase::Up);
      }
    } else {
      tap(skip->x, skip->y);
    }
    runUntil(now() + 1000 + 2000 + 100);
    EXPECT_EQ(engine->scenes.current(), "menu");
    // The flag is still "1" at 5000 ms when nobody skips, as LeavesTheFirstRunFlagAlone shows, so
    // the "0" here comes from leaving the Tour.
    EXPECT_EQ(*app->saveStore->select(game::SaveStore::kSelect).at(0).at("tourggt"), "0");
  }
}

TEST_F(TourTest, TheSkipButtonMakesWayForThePlayButton) {
  runUntil(kKnobShown);
  EXPECT_EQ(guide().skipButton->alpha, 1) << "through the whole guide";
  // The fire button stays hidden until the first aim, so the shot below needs this drag before it.
  dragKnob(-30);
  const Level& lv = level();
  touch(eng::TouchPhase::Began, lv.fireButton->x, lv.fireButton->y, 1);
  const eng::Ms press = now();
  touch(eng::TouchPhase::Ended, lv.fireButton->x, lv.fireButton->y, 1);
  runUntil(press + 35000);
  EXPECT_EQ(guide().skipButton->alpha, 0);
  EXPECT_GT(panel(18)->alpha, 0);
}

// The controls panel and the prompts speak of the input the player last
// used, and the prompts stand beside their controls, not on them.
TEST_F(TourTest, TheControlsAreNamedInThePlayersOwnInput) {
  engine->feed({.isKey = true, .key = "up", .keyPhase = eng::KeyPhase::Down});
  engine->feed({.isKey = true, .key = "up", .keyPhase = eng::KeyPhase::Up});
  // 64500 ms, half a second before the knob shows: the controls panel is already up in its key
  // version.
  runUntil(51000 + 13500);
  EXPECT_EQ(panel(14)->image, "Tour9Keys.png");
  runUntil(kKnobShown + 100);
  EXPECT_EQ(panel(12)->image, "Tour7Keys.png");
  engine->feed({.touchPhase = eng::TouchPhase::Began, .touchId = 0, .x = 10, .y = 10});
  engine->feed({.touchPhase = eng::TouchPhase::Ended, .touchId = 0, .x = 10, .y = 10});
  // The image is not swapped at the touch itself, so the clock runs on 900 ms to take in the next
  // beat.
  runUntil(kKnobShown + 1000);
  EXPECT_EQ(panel(12)->image, "Tour7.png") << "a touch: the touch words again at the next beat";

  const Level& lv = level();
  // With y at the centre and growing downwards, the prompt's bottom edge may at most meet the
  // control's top edge.
  for (const auto& [prompt, control] : {std::pair{panel(12), lv.aimKnob}, {panel(13), lv.fireButton}}) {
    EXPECT_LE(prompt->y + prompt->height / 2, control->y - control->height / 2) << prompt->name << " above its control";
  }
}

TEST_F(TourTest, LeavesTheFirstRunFlagAlone) {
  runUntil(5000);
  EXPECT_EQ(*app->saveStore->select(game::SaveStore::kSelect).at(0).at("tourggt"), "1");
}

// The quit prompt's Close gives back only what its pause stopped: after the
// guide's wave has ended it starts no spawner, and before the wave none.
TEST_F(TourTest, CloseRestartsOnlyWhatThePauseStopped) {
  Level& lv = level();
  runUntil(10000);
  // Releasing "back" brings up the quit prompt and its pause; closeButtonEvent then takes it away
  // as the Close button would.
  engine->input.key("back", eng::KeyPhase::Up);
  game::battle::closeButtonEvent(lv);
  // The guide's own wave comes at 25800, so a monster at 25000 could only come from a spawner that
  // Close had started.
  runUntil(25000);
  EXPECT_EQ(lv.leftMonsterCount + lv.rightMonsterCount, 0) << "no wave before the guide's";
  runUntil(47600);
  // The wave is over here, so this count is final; ten seconds after the second Close it has to be
  // the same.
  const int made = lv.leftMonsterCount + lv.rightMonsterCount;
  EXPECT_GT(made, 0);
  engine->input.key("back", eng::KeyPhase::Up);
  game::battle::closeButtonEvent(lv);
  runUntil(57600);
  EXPECT_FALSE(lv.spawning);
  EXPECT_EQ(lv.leftMonsterCount + lv.rightMonsterCount, made);
  EXPECT_FALSE(lv.carriers.flightSteps[1][0]) << "and no carrier";
}

// The target board teaches the level that follows the Tour.
TEST_F(TourTest, TheTargetBoardShowsTheEasyTarget) {
  // Both the rule and the text are compared with kEasy, so a change of the Easy target has to
  // reach the Tour's board too.
  EXPECT_EQ(level().profile.targetDiamonds, game::battle::kEasy.targetDiamonds);
  EXPECT_EQ(level().hud.targetText->text, "Target: " + std::to_string(game::battle::kEasy.targetDiamonds));
}

}  // namespace
}  // namespace battletest
