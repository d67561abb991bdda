// The world board server's figures that need whole rounds: what a verified
// won round costs, and submissions per second with 8 workers. The board
// reads are measured with wrk (bench/server_load.sh).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "scripted_players.h"

// Measures the board server's work from outside, by starting the game, the server and curl as
// child processes and reading their exit codes, output files and resource use. Both benchmarks
// first have the game record won rounds into a temporary folder, which goes when the benchmark
// returns. One then replays a single recording repeatedly and charges the processor time of the
// finished children to it. The other fetches a ticket for each round, records the round at the
// ticket's clock, and times only the sending of the finished bodies.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Goes up from the assets folder beside the program to the folder above the program's own:
// /b/bench/assets gives /b.
fs::path buildDir() { return fs::path(eng::Assets::besideExecutable()).parent_path().parent_path(); }

// Starts argv[0] without waiting and returns its pid, or -1 if it could not start. There is no
// PATH search, so argv[0] must be a full path. Output replaces the file `out`, whose folder must
// exist already.
pid_t spawn(std::vector<std::string> argv, const fs::path& out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The exit code, or -1 for a child that a signal ended. Waiting also adds the child to the
// RUSAGE_CHILDREN figures.
int wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string read(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Folder {
  // The process id keeps two runs at the same time out of each other's files.
  fs::path path = fs::temp_directory_path() / ("tg-server-bench-" + std::to_string(getpid()));
  Folder() { fs::create_directories(path / "save"); }
  ~Folder() { fs::remove_all(path); }
};

// The tests' good player's Easy round, recorded on `wallclock`.
fs::path recordGoodRound(const fs::path& dir, long long wallclock) {
  const fs::path input = dir / "good.input", replay = dir / ("good-" + std::to_string(wallclock) + ".replay");
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before the game starts.
  std::ofstream(input) << battletest::goodPlayerScript({0, 480, 320}, 180000);
  wait(spawn({(buildDir() / "tunnel-gunner").string(), "--headless", "--start-scene", "level1", "--run-for", "180000",
              "--size", "960x640", "--data-dir", (dir / "save").string(), "--input", input.string(), "--record",
              replay.string(), "--wallclock", std::to_string(wallclock)},
             "/dev/null"));
  return replay;
}

// User plus system time of the children already waited for; one still running counts nothing.
// Callers take the difference of two readings.
double childCoreSeconds() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// One verification as the server runs it: the game's headless replay check
// in a process of its own, with an empty save folder.
void BM_VerifyWonRound(benchmark::State& state) {
  const Folder dir;
  const fs::path replay = recordGoodRound(dir.path, 1798091957);
  // Read after the recording, so that its cost stays out of the figure.
  const double before = childCoreSeconds();
  int matched = 0;
  for (auto _ : state) {
    // Made before the spawn, since verdict.txt is opened inside it, and removed after each check
    // so that the next starts empty.
    fs::create_directories(dir.path / "verify");
    matched += wait(spawn({(buildDir() / "tunnel-gunner").string(), "--headless", "--replay", replay.string(),
                           "--data-dir", (dir.path / "verify").string()},
                          dir.path / "verdict.txt")) == 0;
    fs::remove_all(dir.path / "verify");
  }
  // With 5 checks that took 10 core seconds together this is 2, and so 0.5 rounds per core second.
  const double perRound = (childCoreSeconds() - before) / double(state.iterations());
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  state.counters["core_s_per_round"] = perRound;
  state.counters["rounds_per_core_s"] = 1 / perRound;
  state.counters["worker_peak_MB"] = double(u.ru_maxrss) / 1024;  // the largest child: recorder or verifier
  state.counters["matched"] = matched;
}
BENCHMARK(BM_VerifyWonRound)->Unit(benchmark::kMillisecond)->Iterations(5);

// 16 won rounds sent at once to a server with 8 workers.
void BM_SubmissionsWith8Workers(benchmark::State& state) {
  constexpr int kRounds = 16;
  const Folder dir;
  int ends[2];
  if (pipe(ends) != 0) return state.SkipWithError("pipe");
  // Port 0 lets the system pick a free port; the server's first line of output tells which.
  std::vector<std::string> argv = {(buildDir() / "tunnel-gunner-server").string(),
                                   "--listen",
                                   "127.0.0.1:0",
                                   "--db",
                                   (dir.path / "boards.db").string(),
                                   "--workers",
                                   "8",
                                   "--submissions-per-minute",
                                   "0",
                                   "--tickets-per-minute",
                                   "0"};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t server = -1;
  posix_spawn(&server, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With our copy of the write end closed, a server that exits without a word ends the read below
  // instead of leaving it blocked.
  close(ends[1]);
  FILE* out = fdopen(ends[0], "r");
  char line[256] = "";
  int port = 0;
  if (std::fgets(line, sizeof line, out))
    std::sscanf(line, "tunnel-gunner-server: listening on http://127.0.0.1:%d", &port);
  if (port == 0) return state.SkipWithError("the server did not start");
  const std::string base = "http://127.0.0.1:" + std::to_string(port);

  std::vector<fs::path> bodies;
  for (int i = 0; i < kRounds; ++i) {
    char key[33];
    // 32 hex digits and the closing null fill the 33 bytes; each round gets its own key, the first
    // being 31 zeros and a 1.
    std::snprintf(key, sizeof key, "%032x", i + 1);
    const fs::path answer = dir.path / ("ticket-" + std::to_string(i) + ".json");
    wait(spawn(
        {"/usr/bin/curl", "-s", "-X", "POST", base + "/api/v1/tickets", "-d", nlohmann::json{{"player", key}}.dump()},
        answer));
    const auto ticket = nlohmann::json::parse(read(answer));
    // The replay is read into the body before the next round is recorded, so two tickets with the
    // same clock may share a file name.
    const fs::path replay = recordGoodRound(dir.path, ticket["wallclock"]);
    bodies.push_back(dir.path / ("round-" + std::to_string(i) + ".json"));
    std::ofstream(bodies.back()) << nlohmann::json{
        {"player", key},
        {"name", "Bench" + std::to_string(i)},
        {"ticket", ticket["ticket"]},
        {"replay", read(replay)}}.dump();
  }
  int accepted = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> senders;
    senders.reserve(kRounds);
    for (int i = 0; i < kRounds; ++i) {
      // The reply goes to its own file, which leaves only the status code on curl's output. No
      // sender is waited for until all are started, so they overlap.
      senders.push_back(spawn(
          {"/usr/bin/curl", "-s", "-o", (dir.path / ("reply-" + std::to_string(i))).string(), "-w", "%{http_code}",
           "-H", "Content-Type: application/json", base + "/api/v1/rounds", "--data-binary", "@" + bodies[i].string()},
          dir.path / ("status-" + std::to_string(i))));
    }
    for (pid_t p : senders) wait(p);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // `seconds` is a running sum, which equals this iteration's time because only one is run.
    state.SetIterationTime(seconds);
    for (int i = 0; i < kRounds; ++i) accepted += read(dir.path / ("status-" + std::to_string(i))) == "201";
  }
  // Read while the server still lives, as its peak memory goes from /proc with it. The value is in
  // kB: 204800 gives 200 MB.
  std::ifstream status("/proc/" + std::to_string(server) + "/status");
  for (std::string l; std::getline(status, l);) {
    if (l.rfind("VmHWM:", 0) == 0) state.counters["server_peak_MB"] = std::stod(l.substr(6)) / 1024;
  }
  kill(server, SIGTERM);
  wait(server);
  // Closed only after the server has ended, so that anything it prints while stopping still has a
  // reader's end open.
  std::fclose(out);
  state.counters["accepted"] = accepted;
  state.counters["submissions_per_s"] = accepted / seconds;
}
BENCHMARK(BM_SubmissionsWith8Workers)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
