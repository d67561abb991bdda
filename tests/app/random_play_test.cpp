#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "random_player.h"

namespace shelltest {
namespace {

namespace fs = std::filesystem;
using randomplay::envNumber;

// Lanes run side by side; together they play half an hour by default.
constexpr int kLanes = 6;

class RandomPlay : public ::testing::TestWithParam<int> {};

TEST_P(RandomPlay, TheGameSurvivesAnyPlayer) {
  const unsigned seed = unsigned(envNumber("TG_RANDOM_PLAY_SEED", std::random_device{}()));
  const eng::Ms minutes = envNumber("TG_RANDOM_PLAY_MINUTES", 5);
  std::printf("random play lane %d: seed %u, %lld simulated minutes (replay with TG_RANDOM_PLAY_SEED=%u)\n", GetParam(),
              seed, static_cast<long long>(minutes), seed);
  std::fflush(stdout);
  SCOPED_TRACE("TG_RANDOM_PLAY_SEED=" + std::to_string(seed));
  // One folder per process: builds of other checkouts run the same tests at the same time.
  const fs::path folder =
      fs::temp_directory_path() / "tg-random-play" / (std::to_string(GetParam()) + "-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  {
    // The game goes first: the files it is still writing are done when it has gone.
    randomplay::RandomPlayer player(seed, folder, TG_ASSET_DIR);
    player.play(minutes * 60 * 1000);
    EXPECT_EQ(player.problem, "");
    std::string seen;
    for (const std::string& scene : player.visited) seen += " " + scene;
    std::printf("random play lane %d saw:%s\n", GetParam(), seen.c_str());
  }
  fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Lanes, RandomPlay, ::testing::Range(0, kLanes));

}  // namespace
}  // namespace shelltest
