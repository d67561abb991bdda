#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "random_player.h"

namespace {

// The peak resident memory of this process so far, in kB.
long long peakKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6));
  }
  return 0;
}

// Half an hour of simulated play (menu, both levels, the tour and the side
// screens, as a random player reaches them) in lives of up to 30 minutes, as
// the window runs it: no event log kept. Reports the peak memory at 5 and at
// 30 minutes; a game whose memory stays flat has them within a few percent.
void BM_PeakMemoryOverHalfAnHourOfPlay(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("tg-bench-memory-" + std::to_string(getpid()));
  for (auto _ : state) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream("/proc/self/clear_refs") << "5";  // starts the peak afresh
    long long atFive = 0;
    randomplay::RandomPlayer player(20261224, folder, TG_ASSET_DIR, 30 * 60 * 1000);
    player.play(30 * 60 * 1000, [&atFive](eng::Ms played) {
      if (!atFive && played >= 5 * 60 * 1000) atFive = peakKb();
    });
    const long long atThirty = peakKb();
    state.counters["peak_5min_MB"] = double(atFive) / 1024;
    state.counters["peak_30min_MB"] = double(atThirty) / 1024;
    state.counters["growth_pct"] = atFive ? 100.0 * double(atThirty - atFive) / double(atFive) : 0;
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_PeakMemoryOverHalfAnHourOfPlay)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
