// Drawing a crowded level1 frame: about 150 monsters on the stage, grown from
// the real round with extra spawner chains, drawn at 960x640 and 1920x1080.
// The game moves on one frame between draws (not timed), so the monsters walk
// and animate as they do in play. Each draw's time is kept, and its median and
// 99th percentile are reported as p50_ms and p99_ms; "drawn" counts the
// objects a frame sends to SDL, "leaves" all that the display list holds.
//
// The software renderer draws into an offscreen surface, as the headless
// driver's screenshots do. The default renderer draws into a hidden window
// and presents it; it needs a display (xvfb-run -a build/bench/benchmarks
// --benchmark_filter=Draw), and says so when there is none.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/renderer.h"
#include "long_round.h"

namespace {

using bench::LongRound;
using bench::QuietStdout;
using Clock = std::chrono::steady_clock;

constexpr int kCrowd = 150;

// The frame of the game between draws; no more shooting, so the crowd stays.
void stepRound(LongRound& round) { round.engine->frame(); }

double percentile(std::vector<double> sorted, double p) {
  std::sort(sorted.begin(), sorted.end());
  const auto rank = std::size_t(std::ceil(p * double(sorted.size())));
  return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

// Draws the round's frames; `finish` ends a frame (a present, or the software
// renderer's queued copies carried out) and is timed with the draw.
template <typename Finish>
void drawFrames(benchmark::State& state, LongRound& round, eng::Renderer& renderer, const Finish& finish) {
  eng::Engine& e = *round.engine;
  // The first draws make the textures and the text they show.
  for (int i = 0; i < 3; ++i) {
    renderer.draw(e.display.root(), e.stage, e.scenes.fadeAlpha());
    finish();
  }
  std::vector<double> times;
  double drawn = 0, leaves = 0;
  for (auto _ : state) {
    stepRound(round);
    const auto start = Clock::now();
    renderer.draw(e.display.root(), e.stage, e.scenes.fadeAlpha());
    finish();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    times.push_back(seconds * 1e3);
    drawn += renderer.drawnObjects();
    for (const eng::DisplayObject* o : e.display.frontToBack()) leaves += o->kind != eng::ObjectKind::Group;
  }
  if (times.empty()) return;
  state.counters["p50_ms"] = percentile(times, 0.50);
  state.counters["p99_ms"] = percentile(times, 0.99);
  state.counters["monstersAfter"] = round.liveMonsters();
  state.counters["drawn"] = drawn / double(times.size());    // objects sent to SDL a frame
  state.counters["leaves"] = leaves / double(times.size());  // all but groups in the display list
}

void BM_DrawCrowdSoftware(benchmark::State& state) {
  QuietStdout quiet;
  const int w = int(state.range(0)), h = int(state.range(1));
  LongRound round(w, h);
  state.counters["monsters"] = round.growCrowd(kCrowd, [&] { stepRound(round); });
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (sdl) {
    eng::Renderer renderer(sdl, round.engine->assets);
    drawFrames(state, round, renderer, [sdl] { SDL_RenderFlush(sdl); });
  } else {
    state.SkipWithError(SDL_GetError());
  }
  if (sdl) SDL_DestroyRenderer(sdl);
  if (surface) SDL_FreeSurface(surface);
}
BENCHMARK(BM_DrawCrowdSoftware)
    ->Args({960, 640})
    ->Args({1920, 1080})
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The window's renderer as the game asks for it, without vsync so that the
// present does not wait for the screen.
void BM_DrawCrowdDefault(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display: run it under xvfb-run -a");
    return;
  }
  QuietStdout quiet;
  const int w = int(state.range(0)), h = int(state.range(1));
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_Window* window = SDL_CreateWindow("draw bench", 0, 0, w, h, SDL_WINDOW_HIDDEN);
  SDL_Renderer* sdl = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  SDL_RendererInfo info{};
  if (sdl && SDL_GetRendererInfo(sdl, &info) == 0) state.SetLabel(info.name);
  int pw = 0, ph = 0;
  if (sdl) SDL_GetRendererOutputSize(sdl, &pw, &ph);
  if (sdl && pw == w && ph == h) {
    LongRound round(w, h);
    state.counters["monsters"] = round.growCrowd(kCrowd, [&] { stepRound(round); });
    eng::Renderer renderer(sdl, round.engine->assets);
    drawFrames(state, round, renderer, [sdl] { SDL_RenderPresent(sdl); });
  } else {
    state.SkipWithError(sdl ? "the window's pixels are not the size asked for" : SDL_GetError());
  }
  if (sdl) SDL_DestroyRenderer(sdl);
  if (window) SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_DrawCrowdDefault)
    ->Args({960, 640})
    ->Args({1920, 1080})
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
