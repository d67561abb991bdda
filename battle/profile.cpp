#include "battle/profile.h"

#ifndef TG_LEADERBOARD_EASY
#define TG_LEADERBOARD_EASY "tunnelgunner.easy"
#endif
#ifndef TG_LEADERBOARD_HARD
#define TG_LEADERBOARD_HARD "tunnelgunner.hard"
#endif

namespace game::battle {

// The targets are set so that a good player wins Easy a little before game
// second 170 and Hard a little after 200 (README, "How hard the levels are").
// The Easy cloud drift aims at cy+300 and cy-300: x = 460 and x = -140.
// clang-format off
const Profile kEasy = {
  .scene = "level1",
  .targetDiamonds = 5300,
  .energyDrain = 0.25,
  .bombDamage = 32,
  .reloadScene = "LoadingPageOne",
  .leaderboardId = TG_LEADERBOARD_EASY,
  .winPanelImage = "WinBackEasy.png",
  .cloudLeg1 = {10, 160 + 300, 13000},
  .cloudLeg2 = {13500, 160 - 300, 13000},
  .backdrop = "1920x1080.png",
  .clouds = {"clouds.png", 0, 100},
  .buildings = {"buildingonesaaa.png", 0, 60},
  .trees = {"Trees.png", 0, 60},
  .leftTree = "treeTwo.png",
  .leftTreeAtEdge = true,
  .rightTreeVisible = true,
};

const Profile kHard = {
  .scene = "level2",
  .targetDiamonds = 6500,
  .energyDrain = 0.4,
  .bombDamage = 20,
  .reloadScene = "LoadingPageTwo",
  .leaderboardId = TG_LEADERBOARD_HARD,
  .winPanelImage = "WinBackhard.png",
  .cloudLeg1 = {10, 240 + 100, 16000},
  .cloudLeg2 = {16200, 240 - 100, 16000},
  .backdrop = "MenuBackground/layer_07_1920 x 1080.png",
  .clouds = {"MenuBackground/cloudback.png", 0, 20},
  .buildings = {"MenuBackground/treesetmid.png", 0, 20},
  .trees = {"MenuBackground/treeshort.png", 0, -10},
  .leftTree = "MenuBackground/treesnear.png",
  .leftTreeAtEdge = false,
  .rightTreeVisible = false,
};
// clang-format on

}  // namespace game::battle
