// The frames of a won round as the player's game plays them: the save row,
// the leaderboard entry and the replays are all written at the win. With
// /1 another writer keeps the same disk busy (1 MB written and synced over
// and over), as on a machine that is doing something else.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "long_round.h"
#include "scripted_players.h"

namespace {

using Clock = std::chrono::steady_clock;

class BusyDisk {
public:
  explicit BusyDisk(const std::filesystem::path& file) : file_(file) {
    worker_ = std::thread([this] {
      const std::vector<char> block(1 << 20, 'x');
      const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) return;
      while (!stop_) {
        if (::pwrite(fd, block.data(), block.size(), 0) < 0) break;
        ::fdatasync(fd);
        ++syncs_;
      }
      ::close(fd);
    });
  }
  ~BusyDisk() {
    stop_ = true;
    worker_.join();
    std::filesystem::remove(file_);
  }
  long syncs() const { return syncs_; }

private:
  std::filesystem::path file_;
  std::atomic<bool> stop_{false};
  std::atomic<long> syncs_{0};
  std::thread worker_;
};

void BM_WonRoundWorstFrame(benchmark::State& state) {
  bench::QuietStdout quiet;
  const bool busy = state.range(0) == 1;
  state.SetLabel(busy ? "good player, busy disk" : "good player, quiet disk");
  for (auto _ : state) {
    bench::LongRound round;
    round.keepReplays();
    eng::Engine& e = *round.engine;
    battletest::ScriptedPlay play(e, battletest::goodPlayerScript({0, 480, 320}, 180000));
    std::unique_ptr<BusyDisk> load;
    if (busy) load = std::make_unique<BusyDisk>(round.saveFolder().parent_path() / "tg-busy-disk.bin");
    double worst = 0, total = 0;
    eng::Ms worstAt = 0;
    while (e.clock.now() < 180000) {
      const auto a = Clock::now();
      play.runUntil(e.clock.now() + 1);  // one frame
      const double t = std::chrono::duration<double>(Clock::now() - a).count();
      total += t;
      if (t > worst) {
        worst = t;
        worstAt = e.clock.now();
      }
    }
    state.SetIterationTime(total);
    state.counters["worst_us"] = worst * 1e6;
    state.counters["worstAt_ms"] = double(worstAt);
    if (load) state.counters["loadSyncs"] = double(load->syncs());
  }
}
BENCHMARK(BM_WonRoundWorstFrame)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
