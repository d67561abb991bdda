// What a frame pays for the world board: handing a won round (the good
// player's, about 52 KB) to the board's thread, and taking an answer in.
// The network itself is the thread's, never the frame's.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/board_link.h"

namespace {

void BM_BoardSendFromAFrame(benchmark::State& state) {
  game::BoardLink link("http://127.0.0.1:1");  // nothing listens: each answer is "no answer"
  const std::string round(52 * 1024, 'x');
  std::atomic<int> answered = 0;
  double worst = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    link.send("/api/v1/rounds", round, [&answered](const game::BoardAnswer&) { ++answered; });
    link.deliver();
    const double took = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    worst = std::max(worst, took);
  }
  state.counters["worst_us"] = worst;
}
BENCHMARK(BM_BoardSendFromAFrame)->Iterations(200);

}  // namespace
