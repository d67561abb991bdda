// How much a round's outcome moves when nothing of the game changes but the
// order in which Box2D meets its contacts. The tests' good and weak players
// play at 960x640 with 0, 1, 2, ... unseen static boxes laid far off the
// stage before the level is built: they touch nothing, but they take the
// first places in the world's collision search, and so change the order of
// every contact the crowd makes after them. A crowd's piles are solved in that
// order with a fixed number of iterations, so each layout settles its piles
// a little otherwise, and a round's kills and its end follow. The spread
// over the layouts is the noise floor under which a change of the physics
// cannot be told from none; the second argument folds the monsters' foot
// sensors into their boxes (Physics::foldCrowdSensors) for comparison.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "long_round.h"
#include "scripted_players.h"

namespace {

using bench::LongRound;
using bench::QuietStdout;

constexpr int kLayouts = 11;

struct Outcome {
  bool won;
  int second;
  int diamonds;
};

Outcome playRound(const char* scene, bool good, bool fold, int decoys) {
  std::vector<eng::Obj> boxes;
  LongRound round(960, 640, scene, [&](eng::Engine& e) {
    e.physics.foldCrowdSensors(fold);
    for (int i = 0; i < decoys; ++i) {
      eng::Obj box = e.display.newRect(0, {60, 60}, {});
      box->x = 150000 + 300 * i;
      box->y = 150000;
      box->alpha = 0;
      e.physics.addBody(box, {.type = eng::BodyType::Static});
      boxes.push_back(box);
    }
  });
  eng::Engine& e = *round.engine;
  const game::battle::Level& lv = *round.lv;
  constexpr eng::Ms kLongest = 240000;
  battletest::ScriptedPlay play(e, good ? battletest::goodPlayerScript({0, 480, 320}, kLongest)
                                        : battletest::weakPlayerScript({0, 480, 320}, kLongest));
  while (lv.round.outcome() == game::battle::Outcome::Playing && e.clock.now() < kLongest) {
    play.runUntil(e.clock.now() + 100);
  }
  for (const eng::Obj& box : boxes) {
    if (!e.physics.hasBody(*box)) std::abort();  // the layout held all round
  }
  return {lv.round.outcome() == game::battle::Outcome::Won, lv.round.gameSecond, lv.round.diamonds()};
}

// Arguments: level (1 Easy, 2 Hard), player (1 good, 0 weak), folded feet.
void BM_RoundSpread(benchmark::State& state) {
  QuietStdout quiet;
  const char* scene = state.range(0) == 1 ? "level1" : "level2";
  const bool good = state.range(1) == 1, fold = state.range(2) == 1;
  state.SetLabel(std::string(scene) + (good ? " good" : " weak") + (fold ? ", feet folded" : ", feet as sensors"));
  std::vector<int> seconds, diamonds;
  int wins = 0;
  for (auto _ : state) {
    for (int layout = 0; layout < kLayouts; ++layout) {
      const Outcome o = playRound(scene, good, fold, layout);
      wins += o.won;
      seconds.push_back(o.second);
      diamonds.push_back(o.diamonds);
      if (layout == 0) state.counters["unchanged_s"] = o.second;
    }
  }
  std::sort(seconds.begin(), seconds.end());
  std::sort(diamonds.begin(), diamonds.end());
  state.counters["wins"] = wins;
  state.counters["min_s"] = seconds.front();
  state.counters["median_s"] = seconds[seconds.size() / 2];
  state.counters["max_s"] = seconds.back();
  state.counters["min_diamonds"] = diamonds.front();
  state.counters["median_diamonds"] = diamonds[diamonds.size() / 2];
  state.counters["max_diamonds"] = diamonds.back();
}
BENCHMARK(BM_RoundSpread)->ArgsProduct({{1, 2}, {1, 0}, {0, 1}})->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
