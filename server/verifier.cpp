/*
 * Checks a replay by running the game on it in a limited child process and turning its exit status
 * and last line of output into a Verdict. verify() waits for a free slot, then run() writes the
 * replay to a temporary folder, prepares the child's arguments, forks, and reads the output
 * through a pipe. One deadline covers both the reading and the child's exit; past it the child is
 * killed. The child is reaped before the folder is removed, and the slot is given back last.
 */
#include "verifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace board {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The game's diagnostics come before its outcome line: only the end of what
// it prints is kept.
constexpr std::size_t kOutputKept = 64 * 1024;

// A folder of its own for one verification, removed afterwards.
class WorkFolder {
public:
  WorkFolder() {
    // mkdtemp writes the chosen name over the X's in this string, so it needs a buffer that can be
    // changed.
    std::string pattern = (fs::temp_directory_path() / "tunnel-gunner-verify-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder for a verification");
    path_ = pattern;
    fs::create_directory(path_ / "save");
  }
  ~WorkFolder() {
    // The error_code form does not throw on a file system error, as a destructor must not.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  const fs::path& path() const { return path_; }

private:
  fs::path path_;
};

// Everything the child needs, made before the fork: after it, in a process
// with threads, only async-signal-safe calls are allowed.
struct ChildPlan {
  // argv and envp point into the strings of args and env, so those must not change after seal().
  // Moving the plan keeps the pointers good, while a copy would still point into the original.
  std::vector<std::string> args, env;
  std::vector<char*> argv, envp;
  std::string folder;
  VerifierLimits limits;
  void seal() {
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
  }
};

// Does not return: it becomes the game or exits with 127. Its own process group lets the parent
// kill the game together with any children that stay in the group.
[[noreturn]] void becomeVerifier(const ChildPlan& plan, int output) {
  setpgid(0, 0);
  // Blocked and ignored signals survive execve, so the server's settings are undone first.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGPIPE, SIG_DFL);
  const int null = open("/dev/null", O_RDONLY);
  dup2(null, 0);
  dup2(output, 1);
  dup2(output, 2);
  // Keeps the server's sockets and files from the game. It comes after the dup2 calls because
  // `output` itself is among the descriptors closed.
  close_range(3, ~0U, 0);
  auto limit = [](int resource, rlim_t value) {
    const rlimit l{value, value};
    setrlimit(resource, &l);
  };
  // The processor limit's soft signal comes a second before the hard kill.
  const rlimit cpu{static_cast<rlim_t>(plan.limits.cpuSeconds), static_cast<rlim_t>(plan.limits.cpuSeconds + 1)};
  setrlimit(RLIMIT_CPU, &cpu);
  // The shift turns megabytes into bytes: 512 becomes 536870912.
  if (plan.limits.memoryMegabytes > 0) limit(RLIMIT_AS, static_cast<rlim_t>(plan.limits.memoryMegabytes) << 20);
  limit(RLIMIT_CORE, 0);
  limit(RLIMIT_FSIZE, 16 << 20);
  limit(RLIMIT_NPROC, 256);
  // _exit skips the exit handlers and buffered output copied from the server. The parent sees
  // status 127 and reports Failed.
  if (chdir(plan.folder.c_str()) != 0) _exit(127);
  execve(plan.argv[0], plan.argv.data(), plan.envp.data());
  _exit(127);
}

// Reads what the child prints until it closes its output or the deadline.
bool readUntil(int fd, Clock::time_point deadline, std::string& out) {
  char buf[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    // Waits a second at most per pass, so the cast to int cannot overflow; the deadline is checked
    // again on each pass.
    const int ready = poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) continue;
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // Zero means that every copy of the write end is closed. A read error ends the reading in the
    // same way.
    if (n <= 0) return true;
    out.append(buf, static_cast<std::size_t>(n));
    // Trims only once more than 128 KiB is held, back to the last 64 KiB, so that the text is not
    // shifted on each read.
    if (out.size() > 2 * kOutputKept) out.erase(0, out.size() - kOutputKept);
  }
}

std::string lastLine(const std::string& text) {
  // Trailing newlines go first: "a\nb\n" gives "b", not an empty line.
  std::string t = text;
  while (!t.empty() && t.back() == '\n') t.pop_back();
  const auto at = t.rfind('\n');
  return at == std::string::npos ? t : t.substr(at + 1);
}

// "won 163 s, 5300 diamonds, energy 57: matches the recorded round"
bool readOutcomeLine(const std::string& line, Verdict& v) {
  char result[16] = {};
  long long seconds = 0, diamonds = 0;
  int used = 0;
  // Neither the skipped energy nor %n counts towards the three conversions, so `used` tells
  // whether the scan got past the colon. The sample above gives "won" and 163; the diamonds are
  // read only to check the line's form.
  if (std::sscanf(line.c_str(), "%15s %lld s, %lld diamonds, energy %*[^:]: %n", result, &seconds, &diamonds, &used) <
          3 ||
      used == 0) {
    return false;
  }
  v.result = result;
  v.seconds = seconds;
  return v.result == "won" || v.result == "lost" || v.result == "running";
}

ChildPlan planFor(const std::string& program, const VerifierLimits& limits, const WorkFolder& work) {
  ChildPlan plan;
  plan.folder = work.path().string();
  plan.limits = limits;
  plan.args = {program,      "--headless",
               "--replay",   (work.path() / "round.replay").string(),
               "--data-dir", (work.path() / "save").string()};
  // This is the whole environment: apart from the sanitizer settings below, nothing of the
  // server's is passed on. The folders all point into the work folder, so what is written there
  // goes with it.
  plan.env = {"HOME=" + plan.folder, "TMPDIR=" + plan.folder, "XDG_DATA_HOME=" + plan.folder, "SDL_AUDIODRIVER=dummy"};
  // The sanitizer build's settings go to its verifier too.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) plan.env.push_back(std::string(name) + "=" + value);
  }
  plan.seal();
  return plan;
}

}  // namespace

// At least one slot, because with none verify() would wait forever.
Verifier::Verifier(std::string program, VerifierLimits limits, int workers)
    : program_(std::move(program)), limits_(limits), free_(std::max(1, workers)) {}

Verdict Verifier::verify(const std::string& replay) {
  {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [&] { return free_ > 0; });
    --free_;
  }
  // Gives the slot back from a destructor, so that an exception out of run() cannot lose it.
  struct Release {
    Verifier& v;
    ~Release() {
      {
        const std::lock_guard lock(v.mutex_);
        ++v.free_;
      }
      v.freed_.notify_one();
    }
  } release{*this};
  return run(replay);
}

Verdict Verifier::run(const std::string& replay) {
  const WorkFolder work;
  {
    // The stream closes at the end of this block, before the fork, so the child finds the file
    // written out.
    std::ofstream file(work.path() / "round.replay", std::ios::binary);
    file << replay;
    if (!file) return {.detail = "cannot write the replay for its verification"};
  }
  ChildPlan plan = planFor(program_, limits_, work);
  int pipeEnds[2];
  // O_CLOEXEC keeps a child forked by another thread from carrying this pipe's write end into its
  // game, which would delay the end of output here. The copies made by dup2 do not inherit the
  // flag.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return {.detail = "cannot start a verification"};
  const auto deadline = Clock::now() + std::chrono::seconds(limits_.wallSeconds);
  const pid_t child = fork();
  if (child < 0) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return {.detail = "cannot start a verification"};
  }
  if (child == 0) becomeVerifier(plan, pipeEnds[1]);
  // With the parent's own write end open, the pipe would never report its end.
  close(pipeEnds[1]);
  std::string output;
  const bool finished = readUntil(pipeEnds[0], deadline, output);
  close(pipeEnds[0]);
  int status = 0;
  bool reaped = false;
  if (finished) {
    // Its output is closed; give it what is left of the time to exit.
    while (!(reaped = waitpid(child, &status, WNOHANG) == child) && Clock::now() < deadline) usleep(2000);
  }
  if (!reaped) {
    // Still there, so its number is still its own: the kill cannot hit another process.
    kill(-child, SIGKILL);
    // Covers a child that has not yet reached setpgid, for which the group kill finds no group.
    // The wait after it collects the process, so no zombie stays.
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return {.detail = "the verification took longer than " + std::to_string(limits_.wallSeconds) + " s"};
  }
  const std::string said = lastLine(output);
  // Comes before the exit code, which means something only after a normal exit.
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    return {.detail = sig == SIGXCPU || sig == SIGKILL
                          ? "the verification ran out of processor time or was killed"
                          : "the verification crashed (signal " + std::to_string(sig) + ")"};
  }
  const int code = WEXITSTATUS(status);
  Verdict v;
  v.detail = said;
  // Status 2 needs no outcome line, but 0 and 1 count only with a readable one: a status of 0
  // after other output is Failed.
  if (code == 2) {
    v.kind = Verdict::Kind::Refused;
  } else if ((code == 0 || code == 1) && readOutcomeLine(said, v)) {
    v.kind = code == 0 ? Verdict::Kind::Matches : Verdict::Kind::DoesNotMatch;
  } else {
    v.kind = Verdict::Kind::Failed;
    v.detail = "the verification ended with status " + std::to_string(code);
  }
  return v;
}

}  // namespace board
