#include "battle/round_end.h"

#include "battle/hud.h"
#include "level_fixture.h"

namespace battletest {
namespace {

using eng::Obj;
using game::battle::Level;
constexpr double cx = Level::cx, cy = Level::cy;

class RoundEndTest : public LevelTest {
protected:
  Level& lv() { return level(); }
  const game::battle::RoundEnd& r() { return level().result; }

  // A caller's win at the given clock: the clock stops, then the sequence runs.
  void win(int clockSeconds) {
    lv().clockSeconds = clockSeconds;
    lv().levelTimers.cancel("MaintimeLineCounterDown");
    lv().winRequested = true;
    game::battle::WinSequence(lv());
  }
  void lose() {
    lv().loseRequested = true;
    game::battle::LoseSequence(lv());
  }
  std::string column(const char* name) { return *app->dbarea->select(game::DbArea::kSelect).at(0).at(name); }
  // As the level does when it is shown: the save row's besttime becomes `bestTime` and its text.
  void readBest() {
    lv().bestTime = column("besttime");
    game::battle::ShowBestTime(lv());
  }
  void storeBest(const char* best) {
    app->dbarea->exec(std::string("UPDATE savedata SET besttime = '") + best + "' WHERE id =1;");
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
  EXPECT_EQ(r().nextButton->x, cx + 56);
  EXPECT_EQ(r().reloadButton->x, cx + 2);
  EXPECT_EQ(r().resultMenuButton->x, cx - 54);
  EXPECT_EQ(r().nextButton->y, cy + 130);
  EXPECT_EQ(r().finalTimeText->color.r, 51);
  EXPECT_EQ(r().bestTimeText->text, "200 Sec") << "the fresh save row's best";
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
  EXPECT_EQ(lv().finalTime, "  2.50");
  EXPECT_EQ(r().finalTimeText->text, "  2.50 Sec");
  EXPECT_EQ(column("newtime"), "  2.50");
  EXPECT_EQ(column("besttime"), "  2.50") << "below the fresh best of 200";
  EXPECT_EQ(r().bestTimeText->text, "200 Sec") << "the best as it was before this round";
  const auto submitted = events("service setHighScore");
  ASSERT_EQ(submitted.size(), 1u);
  EXPECT_EQ(submitted[0].substr(submitted[0].rfind(' ') + 1), "150") << "whole seconds, not the final time";
  EXPECT_NE(submitted[0].find(lv().profile.leaderboardId), std::string::npos);
  // Play freezes at once.
  EXPECT_FALSE(lv().fireEnabled);
  EXPECT_FALSE(lv().firing);
  EXPECT_EQ(lv().aimKnob->alpha, 0);
  EXPECT_EQ(lv().fireButton->alpha, 0);
  EXPECT_FALSE(lv().winPending);
  EXPECT_FALSE(lv().winRequested);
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
  EXPECT_EQ(r().bestTimeText->text, "  1.00 Sec");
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
  EXPECT_FALSE(lv().losePending);
  const int clock = lv().clockSeconds;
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
  EXPECT_EQ(lv().clockSeconds, clock) << "LoseSequence stops the clock itself";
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
  win(150);                  // the kill handler
  storeBest("  9.00");       // would be replaced by a second once-only run
  lv().winRequested = true;  // the energy tick, later in the same second
  game::battle::WinSequence(lv());
  game::battle::WinSequence(lv());  // a call whose caller set nothing: the freeze steps only
  EXPECT_EQ(events("service setHighScore").size(), 3u) << "every call submits, with the same clock";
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
}

TEST_F(RoundEndTest, WithoutTheRequestFlagOnlyTheFreezeStepsRun) {
  start("level1");
  game::battle::LoseSequence(lv());
  EXPECT_FALSE(lv().fireEnabled);
  EXPECT_TRUE(lv().losePending);
  runUntil(now() + 3000);
  EXPECT_EQ(r().failPanel->alpha, 0);
}

TEST_F(RoundEndTest, TheEndStopsTheMonsterSoundsAndTheRoundTimers) {
  start("level1");
  runUntil(6000);  // panting from 4300 ms, the timeline from 4000 ms
  const int second = lv().gameSecond;
  const auto stops = events("sound stop").size();
  lose();
  EXPECT_GE(events("sound stop").size(), stops + 2) << "panting and footsteps";
  runUntil(now() + 12000);
  EXPECT_EQ(lv().gameSecond, second) << "GameTimerMains cancelled";
  EXPECT_EQ(events("sound play Monsterfoots").size(), 1u) << "the footsteps loop ends";
}

TEST_F(RoundEndTest, AWinThroughTheKillsReachesTheResultScreenInARealRound) {
  start("level1");
  runUntil(10000);
  game::battle::AddDiamonds(lv(), 10300);
  runUntil(11000);  // the energy tick's target check, which stops the clock
  EXPECT_FALSE(lv().winPending);
  EXPECT_EQ(lv().clockSeconds, 10) << "the energy tick comes first and stops the clock";
  EXPECT_EQ(lv().finalTime, "  0.17");
  EXPECT_EQ(column("newtime"), "  0.17");
  runUntil(13200);
  EXPECT_EQ(r().winPanel->alpha, 1);
}

}  // namespace
}  // namespace battletest
