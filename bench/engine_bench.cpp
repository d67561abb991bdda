#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "engine/engine.h"
#include "engine/launch.h"

namespace {

eng::Engine::Options quiet() {
  const auto dir = std::filesystem::temp_directory_path() / "tg-bench-assets";
  std::filesystem::create_directories(dir);
  return {.assetDir = dir.string(), .silent = true};
}

// `count` sprites with dynamic bodies dropped in columns onto a wide floor,
// each with a collision handler, as monsters would be.
void fillWorld(eng::Engine& engine, int count, int& contacts) {
  auto floor = engine.display.newRect(0, {2000, 20}, {});
  floor->x = 240;
  floor->y = 310;
  engine.physics.addBody(floor, {.type = eng::BodyType::Static});
  const eng::SpriteSheet sheet{"monster.png", 16, 16, 8};
  for (int i = 0; i < count; ++i) {
    auto s = engine.display.newSprite(0, sheet, {{.name = "run", .start = 1, .count = 8, .time = 400}});
    s->x = -600 + (i % 60) * 24;
    s->y = 280 - (i / 60) * 20;
    s->play();
    s->onCollision = [&contacts](const eng::CollisionEvent&) { ++contacts; };
    engine.physics.addBody(s, {.type = eng::BodyType::Dynamic, .fixedRotation = true});
  }
  engine.physics.start();
}

// One frame's logic and physics (timers, tweens, physics step and contacts).
void BM_FrameWithBodies(benchmark::State& state) {
  eng::Engine engine(quiet());
  int contacts = 0;
  fillWorld(engine, int(state.range(0)), contacts);
  engine.timers.every(0, 50, [] {});
  engine.runUntil(3000);  // let the piles settle
  for (auto _ : state) engine.frame();
  state.counters["bodies"] = double(engine.physics.bodyCount());
}
BENCHMARK(BM_FrameWithBodies)->Arg(0)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

// 1,000 live timers: half repeating, half chains of one-shots that re-arm.
void BM_FrameWith1000Timers(benchmark::State& state) {
  eng::Engine engine(quiet());
  int fired = 0;
  for (int i = 0; i < 500; ++i) engine.timers.every(0, 50 + i, [&fired] { ++fired; });
  std::function<void(eng::Ms)> chain = [&](eng::Ms delay) {
    engine.timers.after(0, delay, [&, delay] {
      ++fired;
      chain(delay);
    });
  };
  for (int i = 0; i < 500; ++i) chain(60 + i);
  for (auto _ : state) engine.frame();
  state.counters["live"] = double(engine.timers.liveCount());
  state.counters["fired/frame"] = benchmark::Counter(double(fired) / double(state.iterations()));
}
BENCHMARK(BM_FrameWith1000Timers)->Unit(benchmark::kMicrosecond);

// 1,000 live tweens, each followed by the next leg when it completes.
void BM_FrameWith1000Tweens(benchmark::State& state) {
  eng::Engine engine(quiet());
  std::vector<eng::Obj> objects;
  std::function<void(const eng::Obj&, eng::Ms)> leg = [&](const eng::Obj& o, eng::Ms time) {
    engine.tweens.to(
        0, o,
        {.time = time, .x = o->x > 0 ? 0.0 : 480.0, .alpha = o->alpha > 0.5 ? 0.0 : 1.0, .onComplete = [&, o, time] {
           leg(o, time);
         }});
  };
  for (int i = 0; i < 1000; ++i) {
    objects.push_back(engine.display.newRect(0, {10, 10}, {}));
    leg(objects.back(), 500 + i);
  }
  for (auto _ : state) engine.frame();
  state.counters["live"] = double(engine.tweens.liveCount());
}
BENCHMARK(BM_FrameWith1000Tweens)->Unit(benchmark::kMicrosecond);

// A busy scene of its own: `bodies` bodies, 200 timers, 200 tweens.
struct BusyScene : eng::SceneModule {
  BusyScene(eng::Scene& s, int bodies) {
    fillWorld(s.engine(), bodies, contacts);
    for (int i = 0; i < 200; ++i) {
      s.every(50 + i, [] {});
      auto o = s.rect({10, 10}, {});
      s.tween(o, {.time = 60000, .x = 480, .rotation = 360});
    }
  }
  int contacts = 0;
};

// Headless simulation speed: a minute of the busy scene with 0, 30 or 100
// bodies through the headless driver. "x_real_time" is simulated time over
// wall time.
void BM_HeadlessMinute(benchmark::State& state) {
  eng::LaunchOptions options;
  options.headless = true;
  options.runFor = 60000;
  double simulatedSeconds = 0;
  for (auto _ : state) {
    eng::runHeadless(options, [&state](eng::Engine& engine, const eng::LaunchOptions&) {
      const int bodies = int(state.range(0));
      engine.scenes.add("busy", [bodies](eng::Scene& s) { return std::make_unique<BusyScene>(s, bodies); });
      engine.scenes.go("busy");
    });
    simulatedSeconds += 60;
  }
  state.counters["x_real_time"] = benchmark::Counter(simulatedSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessMinute)->Arg(0)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
