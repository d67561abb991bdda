#include "battle/round_end.h"

#include <map>

#include "battle/hits.h"
#include "battle/hud.h"
#include "battle/pause.h"
#include "engine/replay.h"
#include "level_fixture.h"
#include "scripted_players.h"

namespace battletest {
namespace {

using eng::Obj;
using game::battle::Level;
constexpr double cx = Level::cx, cy = Level::cy;

class RoundEndTest : public LevelTest {
protected:
  Level& lv() { return level(); }
  const game::battle::RoundEnd& r() { return level().result; }

  // A win with the round clock at `clockSeconds` (at or past where it stands).
  void win(int clockSeconds) {
    while (lv().round.clockSeconds() < clockSeconds) lv().round.clockTick();
    winRound();
  }
  void lose() { loseRound(); }
  std::string column(const char* name) { return *app->saveStore->select(game::SaveStore::kSelect).at(0).at(name); }
  // As the level does when it is shown: the save row's besttime becomes `bestTime` and its text.
  void readBest() {
    lv().result.bestTime = column("besttime");
    game::battle::showBestTime(lv());
  }
  // A left-stream monster that the right bullet, in flight, reports `times`
  // contact begins with, as one or several fixtures do.
  void killOne(int times = 1) {
    Obj m = lv().scene.image("frame-1.png", eng::Size{22, 20});
    const int n = ++lv().leftMonsterCount;
    m->tag = std::to_string(n);
    lv().leftMonsters[n] = m;
    lv().rightBulletFlying = true;
    for (int i = 0; i < times; ++i) {
      game::battle::collisionHandler(
          lv(), {.phase = eng::ContactPhase::Began, .self = lv().rightBullet.get(), .other = m.get()});
    }
  }
  int monstersMade() { return lv().leftMonsterCount + lv().rightMonsterCount; }
  void storeBest(const char* best) {
    app->saveStore->exec(std::string("UPDATE savedata SET besttime = '") + best + "' WHERE id =1;");
  }
};

TEST_F(RoundEndTest, TheResultObjectsStartHiddenOrOffScreen) {
  start("level1");
  EXPECT_EQ(r().letterboxTop->y, lv().T - 150);
  EXPECT_EQ(r().letterboxBottom->y, lv().B + 150);
  EXPECT_EQ(r().letterboxTop->alpha, 0.4);
  EXPECT_EQ(r().letterboxTop->width, 1500);
  for (const Obj& o : {r().winPanel, r().finalTimeText, r().bestTimeText, r().failPanel, r().nextButton,
                       r().reloadButton, r().resultMenuButton}) {
    EXPECT_EQ(o->alpha, 0) << o->name;
  }
  EXPECT_EQ(r().winPanel->image, "WinBackEasy.png");
  EXPECT_EQ(r().failPanel->image, "FailedBackEasy.png");
  // Along the panel's bottom, wherever the screen's shape puts the panel.
  // Reload and next centred under the win panel; menu and reload under the fail panel (below).
  EXPECT_EQ(r().nextButton->x - r().winPanel->x, 27);
  EXPECT_EQ(r().reloadButton->x - r().winPanel->x, -27);
  EXPECT_EQ(r().resultMenuButton->x - r().failPanel->x, -27);
  EXPECT_EQ(r().nextButton->y, cy + 130);
  EXPECT_EQ(r().finalTimeText->color.r, 51);
  EXPECT_EQ(r().bestTimeText->text, "—") << "the fresh save row's best, 200 minutes, is no best yet";
}

TEST_F(RoundEndTest, OnHardTheWinPanelIsItsOwnAndTheFailPanelTheSame) {
  start("level2");
  EXPECT_EQ(r().winPanel->image, "WinBackhard.png");
  EXPECT_EQ(r().failPanel->image, "FailedBackEasy.png");
}

TEST_F(RoundEndTest, AWinAt150SecondsStoresTwoFiftyAndSubmits150) {
  start("level1");
  runUntil(5000);
  win(150);
  EXPECT_EQ(lv().result.finalTime, "  2.50");
  EXPECT_EQ(r().finalTimeText->text, "2:30");
  EXPECT_EQ(column("newtime"), "  2.50");
  EXPECT_EQ(column("besttime"), "  2.50") << "below the fresh best of 200";
  EXPECT_EQ(r().bestTimeText->text, "—") << "the best as it was before this round: none yet";
  const auto submitted = events("service setHighScore");
  ASSERT_EQ(submitted.size(), 1u);
  EXPECT_EQ(submitted[0].substr(submitted[0].rfind(' ') + 1), "150") << "whole seconds, not the final time";
  EXPECT_NE(submitted[0].find(lv().profile.leaderboardId), std::string::npos);
  // Play freezes at once.
  EXPECT_FALSE(lv().fireEnabled);
  EXPECT_FALSE(lv().firing);
  EXPECT_EQ(lv().aimKnob->alpha, 0);
  EXPECT_EQ(lv().fireButton->alpha, 0);
  EXPECT_TRUE(hasWon(lv()));
}

TEST_F(RoundEndTest, TheWinScreenComesInOnItsSchedule) {
  start("level1");
  runUntil(3000);  // past the opening story panel and its laugh
  const auto laughs = events("sound play laugh").size();
  const eng::Ms t = now();
  win(150);
  runUntil(t + 966);
  EXPECT_EQ(events("sound play Winsound").size(), 0u);
  EXPECT_EQ(r().letterboxTop->y, lv().T - 150);
  runUntil(t + 1000);
  EXPECT_EQ(events("sound play Winsound").size(), 1u);
  runUntil(t + 1200);
  EXPECT_EQ(events("sound play fireworks").size(), 1u);
  runUntil(t + 2200);
  EXPECT_EQ(r().letterboxTop->y, lv().T + 30);
  EXPECT_EQ(r().letterboxBottom->y, lv().B - 30);
  for (const Obj& o : {r().winPanel, r().finalTimeText, r().bestTimeText, r().nextButton, r().reloadButton}) {
    EXPECT_EQ(o->alpha, 1) << o->name;
  }
  EXPECT_EQ(r().resultMenuButton->alpha, 0) << "the Next button takes its place";
  EXPECT_EQ(r().failPanel->alpha, 0);
  EXPECT_EQ(events("sound play laugh").size(), laughs);
}

TEST_F(RoundEndTest, TheWinPopsStoryPanels7And9AndPopsThemOutAt12Seconds) {
  start("level1");
  const auto* p7 = lv().timeline.storyPanels.find(7);
  const auto* p9 = lv().timeline.storyPanels.find(9);
  if (!p7 || !*p7 || !p9 || !*p9) GTEST_SKIP() << "the story panels are not built";
  const eng::Ms t = now();
  win(150);
  runUntil(t + 2150);
  EXPECT_EQ((*p7)->alpha, 1);
  EXPECT_EQ((*p9)->alpha, 0);
  runUntil(t + 3150);
  EXPECT_EQ((*p9)->alpha, 1);
  EXPECT_EQ((*p9)->xScale, lv().layers.resultPanelScale);
  runUntil(t + 12150);
  EXPECT_NEAR((*p7)->xScale, 0.1, 1e-9);
  EXPECT_EQ((*p7)->alpha, 1);
  runUntil(t + 12350);
  EXPECT_EQ((*p7)->alpha, 0);
  EXPECT_EQ((*p9)->alpha, 0);
}

TEST_F(RoundEndTest, ALaterWinSlowerThanTheBestWritesNewtimeOnly) {
  start("level1");
  storeBest("  1.00");
  readBest();
  EXPECT_EQ(r().bestTimeText->text, "1:00");
  win(150);
  EXPECT_EQ(column("newtime"), "  2.50");
  EXPECT_EQ(column("besttime"), "  1.00");
}

TEST_F(RoundEndTest, AWinEqualToTheBestLeavesItAsItIs) {
  start("level1");
  storeBest("2.5");
  readBest();
  win(150);
  EXPECT_EQ(column("besttime"), "2.5");
}

TEST_F(RoundEndTest, AFasterWinReplacesTheStoredBest) {
  start("level1");
  storeBest("  3.00");
  readBest();
  win(150);
  EXPECT_EQ(column("besttime"), "  2.50");
}

TEST_F(RoundEndTest, ALossWritesNothingSubmitsNothingAndShowsNoTime) {
  start("level1");
  runUntil(5000);
  const auto laughs = events("sound play laugh").size();
  const eng::Ms t = now();
  lose();
  EXPECT_EQ(column("newtime"), "0");
  EXPECT_EQ(column("besttime"), "200");
  EXPECT_EQ(events("service setHighScore").size(), 0u);
  EXPECT_TRUE(hasLost(lv()));
  const int clock = lv().round.clockSeconds();
  runUntil(t + 1966);
  EXPECT_EQ(events("sound play laugh").size(), laughs);
  runUntil(t + 2200);
  EXPECT_EQ(events("sound play laugh").size(), laughs + 1);
  EXPECT_EQ(events("sound play Winsound").size(), 0u);
  EXPECT_EQ(r().letterboxTop->y, lv().T + 30);
  EXPECT_EQ(r().letterboxBottom->y, lv().B - 30);
  for (const Obj& o : {r().failPanel, r().reloadButton, r().resultMenuButton}) EXPECT_EQ(o->alpha, 1) << o->name;
  for (const Obj& o : {r().winPanel, r().finalTimeText, r().bestTimeText, r().nextButton}) {
    EXPECT_EQ(o->alpha, 0) << o->name;
  }
  EXPECT_EQ(lv().round.clockSeconds(), clock) << "LoseSequence stops the clock itself";
  EXPECT_EQ(column("newtime"), "0");
}

TEST_F(RoundEndTest, TheLossPopsStoryPanel6ForTenSeconds) {
  start("level1");
  const auto* p6 = lv().timeline.storyPanels.find(6);
  if (!p6 || !*p6) GTEST_SKIP() << "the story panels are not built";
  const eng::Ms t = now();
  lose();
  runUntil(t + 2150);
  EXPECT_EQ((*p6)->alpha, 1);
  runUntil(t + 12350);
  EXPECT_EQ((*p6)->alpha, 0);
}

TEST_F(RoundEndTest, TheOncePartsRunOnceWhenBothCallersDetectTheWin) {
  start("level1");
  runUntil(5000);
  win(150);             // the kill handler
  storeBest("  9.00");  // would be replaced by a second once-only run
  winRound();           // the energy tick, later in the same second
  winRound();
  EXPECT_EQ(events("service setHighScore").size(), 1u) << "a won round is submitted once";
  EXPECT_EQ(column("besttime"), "  9.00");
  runUntil(now() + 3000);
  EXPECT_EQ(events("sound play Winsound").size(), 1u);
  EXPECT_EQ(events("sound play fireworks").size(), 1u);
}

TEST_F(RoundEndTest, TheOncePartsRunOnceWhenBothCallersDetectTheLoss) {
  start("level1");
  runUntil(3000);
  const auto laughs = events("sound play laugh").size();
  lose();
  lose();
  runUntil(now() + 3000);
  EXPECT_EQ(events("sound play laugh").size(), laughs + 1);
  EXPECT_EQ(r().reloadButton->x - r().failPanel->x, 27) << "menu and reload centred under the fail panel";
}

TEST_F(RoundEndTest, AnEndWithNoOutcomeChangesNothing) {
  start("level1");
  game::battle::endRound(lv(), game::battle::Outcome::Playing);
  EXPECT_TRUE(lv().fireEnabled);
  EXPECT_FALSE(hasLost(lv()));
  EXPECT_FALSE(hasWon(lv()));
  runUntil(now() + 3000);
  EXPECT_EQ(r().failPanel->alpha, 0);
}

TEST_F(RoundEndTest, TheEndStopsTheMonsterSoundsAndTheRoundTimers) {
  start("level1");
  runUntil(6000);  // panting from 4300 ms, the timeline from 4000 ms
  const int second = lv().round.gameSecond;
  const auto stops = events("sound stop").size();
  lose();
  EXPECT_GE(events("sound stop").size(), stops + 2) << "panting and footsteps";
  runUntil(now() + 12000);
  EXPECT_EQ(lv().round.gameSecond, second) << "GameTimerMains cancelled";
  EXPECT_EQ(events("sound play Monsterfoots").size(), 1u) << "the footsteps loop ends";
}

TEST_F(RoundEndTest, AWinThroughTheKillsReachesTheResultScreenInARealRound) {
  start("level1");
  runUntil(10000);
  lv().round.addDiamonds(lv().profile.targetDiamonds);
  runUntil(11000);  // the energy tick's target check, which stops the clock
  EXPECT_TRUE(hasWon(lv()));
  EXPECT_EQ(lv().round.clockSeconds(), 10) << "the energy tick comes first and stops the clock";
  EXPECT_EQ(lv().result.finalTime, "  0.17");
  EXPECT_EQ(column("newtime"), "  0.17");
  runUntil(13200);
  EXPECT_EQ(r().winPanel->alpha, 1);
}

// A won round stays won: an empty energy bar, a pile of kills in one frame
// and another tick bring no defeat, and the win is submitted once.
TEST_F(RoundEndTest, AWonRoundStaysWonWhateverFollows) {
  start("level1");
  runUntil(30000);
  lv().round.addDiamonds(lv().profile.targetDiamonds);
  runUntil(31000);  // the energy tick's target check
  ASSERT_TRUE(hasWon(lv()));
  const auto laughs = events("sound play laugh").size();
  lv().round.setEnergy(0);
  killOne(25);
  game::battle::energyTick(lv());
  runUntil(now() + 3000);
  EXPECT_FALSE(hasLost(lv()));
  EXPECT_EQ(r().failPanel->alpha, 0);
  EXPECT_EQ(r().winPanel->alpha, 1);
  EXPECT_EQ(events("sound play laugh").size(), laughs);
  EXPECT_EQ(events("service setHighScore").size(), 1u);
}

// A loss while the pause menu is open closes it, and neither Continue nor
// Close brings back spawners, carriers or bombs over the fail panel.
TEST_F(RoundEndTest, TheEndClosesAnOpenPauseMenuAndNothingResumesAfterIt) {
  start("level1");
  runUntil(30000);
  game::battle::pauseButtonEvent(lv());
  lv().round.setEnergy(0.5);
  killOne();
  ASSERT_TRUE(hasLost(lv()));
  EXPECT_EQ(lv().pause.pauseMenuPanel->alpha, 0);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(lv().pause.pauseMenuButtons[i]->alpha, 0) << i;
  runUntil(now() + 2000);  // a spawn already under way when the pause began still comes
  const int made = monstersMade();
  game::battle::continueButtonEvent(lv());
  game::battle::showQuitPrompt(lv());
  game::battle::closeButtonEvent(lv());
  runUntil(now() + 13000);
  EXPECT_FALSE(lv().spawning);
  EXPECT_EQ(monstersMade(), made);
  EXPECT_FALSE(engine->timers.alive(lv().carriers.cycle));
  EXPECT_FALSE(engine->timers.alive(lv().carriers.check));
  EXPECT_FALSE(hasWon(lv())) << "and no win either";
}

// The result screen shows the stored best as minutes and seconds; the save
// row keeps its minutes with two decimals.
TEST_F(RoundEndTest, TheBestTimeShowsAsMinutesAndSeconds) {
  start("level1");
  struct Case {
    const char* stored;
    const char* shown;
  };
  // A stored best that is not a positive time is no time at all: a dash.
  for (const Case c : {Case{"  1.47", "1:28"}, Case{"  2.88", "2:53"}, Case{"  0.02", "0:01"}, Case{"0", "—"},
                       Case{"200", "—"}, Case{"-1", "—"}, Case{"fast", "—"}}) {
    storeBest(c.stored);
    readBest();
    EXPECT_EQ(r().bestTimeText->text, c.shown) << c.stored;
  }
  win(88);
  EXPECT_EQ(r().finalTimeText->text, "1:28");
  EXPECT_EQ(column("newtime"), "  1.47");
}

// A win that beats the best time says so on the win panel, while BEST still
// shows the best from before the round; one that does not, does not.
TEST_F(RoundEndTest, ANewBestSaysSo) {
  struct Case {
    const char* stored;  // minutes, as the save row keeps them
    bool newBest;
  };
  for (const Case c : {Case{"  9.00", true}, Case{"  1.00", false}, Case{"200.00", true}}) {
    SCOPED_TRACE(c.stored);
    start("level1");
    storeBest(c.stored);
    readBest();
    win(150);
    runUntil(now() + 2200);
    EXPECT_EQ(r().newBestText->alpha, c.newBest ? 1 : 0);
    EXPECT_EQ(r().bestTimeText->text, std::string(c.stored) == "200.00"   ? "—"
                                      : std::string(c.stored) == "  9.00" ? "9:00"
                                                                          : "1:00");
    TearDown();
  }
}

// From half a second after a round's end, win or loss, no monster is on the
// stage, and none comes back while the result screen stands.
TEST_F(RoundEndTest, TheEndClearsTheStage) {
  for (const bool good : {true, false}) {
    SCOPED_TRACE(good ? "a win" : "a loss");
    start("level1");
    const ScreenEdges edges{0, 480, 320};
    ScriptedPlay play(*engine, good ? goodPlayerScript(edges, 240000) : weakPlayerScript(edges, 240000));
    while (!hasWon(lv()) && !hasLost(lv()) && now() < 240000) play.runUntil(now() + 33);
    ASSERT_TRUE(good ? hasWon(lv()) : hasLost(lv()));
    const eng::Ms end = now();
    for (const eng::Ms at : {end + 500, end + 20000}) {
      play.runUntil(at);
      int shown = 0;
      for (const auto* list : {&lv().leftMonsters, &lv().rightMonsters}) {
        for (int i = 1; i <= list->size(); ++i) {
          const eng::Obj* m = list->find(i);
          if (m && *m && (*m)->alpha > 0) ++shown;
        }
      }
      EXPECT_EQ(shown, 0) << "at end + " << at - end << " ms";
    }
    TearDown();
  }
}

// The outcome a replay keeps is what the dump shows, as the round runs,
// after a win and after a loss.
TEST_F(RoundEndTest, TheOutcomeAReplayKeepsIsWhatTheDumpShows) {
  for (const char* how : {"running", "won", "lost"}) {
    start();
    runUntil(6000);
    if (how == std::string("won")) win(95);
    if (how == std::string("lost")) lose();
    runUntil(9000);
    eng::StateDump whole;
    lv().publish(whole);
    std::map<std::string, std::string> shown(whole.values().begin(), whole.values().end());
    const auto o = eng::readOutcome(*engine);
    ASSERT_TRUE(o.has_value()) << how;
    EXPECT_EQ(o->result, how);
    EXPECT_EQ(shown["winPending"], o->result == "won" ? "false" : "true") << how;
    EXPECT_EQ(shown["losePending"], o->result == "lost" ? "false" : "true") << how;
    EXPECT_EQ(shown["clockSeconds"], std::to_string(o->seconds)) << how;
    EXPECT_EQ(shown["diamondCount"], std::to_string(o->diamonds)) << how;
    EXPECT_EQ(shown["energy"], eng::StateDump::shown(o->energy)) << how;
    TearDown();
  }
}

}  // namespace
}  // namespace battletest
