#include <cstdio>
#include <string>

#include "battle/hud.h"
#include "level_fixture.h"
#include "scripted_players.h"

namespace battletest {
namespace {

using game::battle::Level;

// The final blast of game second 225 ends every round that lasts that long.
constexpr int kFinalBlast = 225;

struct RoundCase {
  const char* name;
  const char* scene;
  bool good;
  int w, h;
  bool wins;
  int earliest, latest;  // the game second of the win
};

// The levels' targets are set from these rounds: on the screen the levels
// are measured on, a good player wins Easy at about game second 165 and Hard
// at about 205; on other screens he still wins both. The weak player, who
// never leaves the right side, is bombed out long before either target.
// clang-format off
const RoundCase kRounds[] = {
  {"GoodWinsEasy",           "level1", true,  960,  640, true,  150, 180},
  {"GoodWinsHard",           "level2", true,  960,  640, true,  200, 215},
  {"WeakLosesEasy",          "level1", false, 960,  640, false, 0,   0},
  {"WeakLosesHard",          "level2", false, 960,  640, false, 0,   0},
  {"GoodWinsEasyOnWide",     "level1", true,  1136, 640, true,  150, 180},
  {"GoodWinsHardOnWide",     "level2", true,  1136, 640, true,  190, kFinalBlast},
  {"GoodWinsEasyOnFlat",     "level1", true,  1280, 600, true,  150, 190},
  {"GoodWinsHardOnFlat",     "level2", true,  1280, 600, true,  190, kFinalBlast},
  {"WeakLosesEasyOnFlat",    "level1", false, 1280, 600, false, 0,   0},
  {"WeakLosesHardOnWide",    "level2", false, 1136, 640, false, 0,   0},
};
// clang-format on

class ScriptedRoundTest : public LevelTest, public ::testing::WithParamInterface<RoundCase> {};

TEST_P(ScriptedRoundTest, PlaysOutAsTheTargetsIntend) {
  const RoundCase c = GetParam();
  start(c.scene, c.w, c.h);
  Level& lv = level();
  const ScreenEdges edges{lv.L, lv.R, lv.B};
  constexpr eng::Ms kLongest = 240000;
  ScriptedPlay play(*engine, c.good ? goodPlayerScript(edges, kLongest) : weakPlayerScript(edges, kLongest));
  int peak = 0;
  while (!hasWon(lv) && !hasLost(lv) && now() < kLongest) {
    play.runUntil(now() + 100);
    peak = std::max(peak, lv.round.diamonds());
  }
  std::printf("%s %dx%d, %s player: %s at game second %d with %d diamonds (peak %d, target %d)\n", c.scene, c.w, c.h,
              c.good ? "good" : "weak", !hasWon(lv) ? "lost" : "won", lv.round.gameSecond, lv.round.diamonds(), peak,
              lv.profile.targetDiamonds);
  ASSERT_EQ(hasWon(lv), c.wins);
  if (c.wins) {
    EXPECT_GE(lv.round.gameSecond, c.earliest);
    EXPECT_LE(lv.round.gameSecond, c.latest);
  } else {
    EXPECT_TRUE(hasLost(lv));
    EXPECT_LT(peak, lv.profile.targetDiamonds);
  }
}

INSTANTIATE_TEST_SUITE_P(Players, ScriptedRoundTest, ::testing::ValuesIn(kRounds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace battletest
