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

enum class Player { Good, Weak, Careful };

struct RoundCase {
  const char* name;
  const char* scene;
  Player player;
  int w, h;
  bool wins;
  int earliest, latest;  // the game second of the win
  int mistakes = 0;      // bombs taken on top of the script's: one at 60 s, one at 120 s
};

const char* nameOf(Player p) { return p == Player::Good ? "good" : p == Player::Weak ? "weak" : "careful"; }

// The levels' targets are set from these rounds: on the screen the levels
// are measured on, a good player wins Easy at about game second 165 and Hard
// at about 205; on other screens he still wins both. The weak player, who
// never leaves the right side, is bombed out long before either target. The
// careful player, who aims low and crosses over often, wins Easy late and
// loses Hard. Easy forgives one mistake, even to a late winner, never two.
// clang-format off
const RoundCase kRounds[] = {
  {"GoodWinsEasy",             "level1", Player::Good,    960,  640, true,  150, 180},
  {"GoodWinsHard",             "level2", Player::Good,    960,  640, true,  190, 215},
  {"WeakLosesEasy",            "level1", Player::Weak,    960,  640, false, 0,   0},
  {"WeakLosesHard",            "level2", Player::Weak,    960,  640, false, 0,   0},
  {"CarefulWinsEasy",          "level1", Player::Careful, 960,  640, true,  190, kFinalBlast},
  {"CarefulLosesHard",         "level2", Player::Careful, 960,  640, false, 0,   0},
  {"GoodWinsEasyOnWide",       "level1", Player::Good,    1136, 640, true,  150, 180},
  {"GoodWinsHardOnWide",       "level2", Player::Good,    1136, 640, true,  190, kFinalBlast},
  {"CarefulWinsEasyOnWide",    "level1", Player::Careful, 1136, 640, true,  190, kFinalBlast},
  {"GoodWinsEasyOnFlat",       "level1", Player::Good,    1280, 600, true,  150, 190},
  {"GoodWinsHardOnFlat",       "level2", Player::Good,    1280, 600, true,  190, kFinalBlast},
  {"CarefulWinsEasyOnFlat",    "level1", Player::Careful, 1280, 600, true,  190, kFinalBlast},
  {"WeakLosesEasyOnFlat",      "level1", Player::Weak,    1280, 600, false, 0,   0},
  {"WeakLosesHardOnWide",      "level2", Player::Weak,    1136, 640, false, 0,   0},
  {"GoodWinsEasyAfterOneHit",  "level1", Player::Good,    960,  640, true,  150, 180, 1},
  {"CarefulWinsEasyAfterOneHit", "level1", Player::Careful, 960, 640, true, 190, kFinalBlast, 1},
  {"GoodLosesEasyAfterTwoHits",  "level1", Player::Good,    960, 640, false, 0,  0,  2},
  {"CarefulLosesEasyAfterTwoHits", "level1", Player::Careful, 960, 640, false, 0, 0, 2},
};
// clang-format on

class ScriptedRoundTest : public LevelTest, public ::testing::WithParamInterface<RoundCase> {};

TEST_P(ScriptedRoundTest, PlaysOutAsTheTargetsIntend) {
  const RoundCase c = GetParam();
  start(c.scene, c.w, c.h);
  Level& lv = level();
  const ScreenEdges edges{lv.L, lv.R, lv.B};
  constexpr eng::Ms kLongest = 240000;
  const std::string script = c.player == Player::Good   ? goodPlayerScript(edges, kLongest)
                             : c.player == Player::Weak ? weakPlayerScript(edges, kLongest)
                                                        : carefulPlayerScript(edges, kLongest);
  ScriptedPlay play(*engine, script);
  int peak = 0;
  while (!hasWon(lv) && !hasLost(lv) && now() < kLongest) {
    play.runUntil(now() + 100);
    peak = std::max(peak, lv.round.diamonds());
    for (int m = 1; m <= c.mistakes; ++m) {
      if (now() == m * 60000) lv.round.hit(lv.profile.bombDamage);
    }
  }
  std::printf("%s %dx%d, %s player, %d mistakes: %s at game second %d with %d diamonds (peak %d, target %d)\n", c.scene,
              c.w, c.h, nameOf(c.player), c.mistakes, !hasWon(lv) ? "lost" : "won", lv.round.gameSecond,
              lv.round.diamonds(), peak, lv.profile.targetDiamonds);
  ASSERT_EQ(hasWon(lv), c.wins);
  if (c.wins) {
    EXPECT_GE(lv.round.gameSecond, c.earliest);
    EXPECT_LE(lv.round.gameSecond, c.latest);
  } else {
    EXPECT_TRUE(hasLost(lv));
    if (c.mistakes == 0) EXPECT_LT(peak, lv.profile.targetDiamonds);
  }
}

INSTANTIATE_TEST_SUITE_P(Players, ScriptedRoundTest, ::testing::ValuesIn(kRounds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace battletest
