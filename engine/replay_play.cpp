#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine.h"
#include "replay.h"

namespace eng {

namespace {

// Reads `fd` whole when it is a regular file of at most kLongestReplay
// bytes; "" or why not.
std::string readBounded(int fd, std::string& text) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  if (st.st_size > kLongestReplay) return "it is larger than a replay can be";
  char buf[65536];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::strerror(errno);
    text.append(buf, std::size_t(n));
    if (text.size() > std::size_t(kLongestReplay)) return "it is larger than a replay can be";
  }
  return "";
}

}  // namespace

int openReplay(const std::string& file, std::string& why) {
  // Not blocking: a FIFO of that name must not hang the game before it is refused.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return -1;
  }
  struct stat st {};
  why = fstat(fd, &st) != 0           ? std::strerror(errno)
        : !S_ISREG(st.st_mode)        ? "it is not a regular file"
        : st.st_size > kLongestReplay ? "it is larger than a replay can be"
                                      : "";
  if (why.empty()) return fd;
  ::close(fd);
  return -1;
}

bool loadReplay(const std::string& file, Replay& out) {
  std::string why, text;
  const int fd = openReplay(file, why);
  if (fd >= 0) {
    why = readBounded(fd, text);
    ::close(fd);
  }
  if (!why.empty()) {
    std::fprintf(stderr, "tunnel-gunner: cannot read replay %s (%s)\n", file.c_str(), why.c_str());
    return false;
  }
  std::string error;
  if (!parseReplay(text, out, error)) {
    std::fprintf(stderr, "tunnel-gunner: %s is not a whole replay (%s)\n", file.c_str(), error.c_str());
    return false;
  }
  if (out.version != kGameVersion) {
    std::fprintf(stderr, "tunnel-gunner: %s was recorded by version %s; this is version %s, which cannot play it\n",
                 file.c_str(), printable(out.version).c_str(), kGameVersion);
    return false;
  }
  return true;
}

bool knowsReplayLevel(Engine& engine, const Replay& replay) {
  if (engine.scenes.has(replay.level)) return true;
  std::fprintf(stderr, "tunnel-gunner: the replay's round was played in %s, which this game has no scene of\n",
               quoted(replay.level).c_str());
  return false;
}

LaunchOptions replayLaunch(const LaunchOptions& options, const Replay& replay) {
  LaunchOptions run = options;
  run.startScene = replay.level;
  run.width = replay.width;
  run.height = replay.height;
  run.wallclock = replay.wallclockBase;
  run.runFor = Clock::frameTime(replay.endFrame);
  run.inputFile.clear();
  run.recordFile.clear();
  return run;
}

void enterReplay(Engine& engine, const Replay& replay) {
  engine.wallClock.makeVirtual(replay.wallclockBase);
  engine.clock.startAt(replay.startFrame);
}

namespace {

namespace fs = std::filesystem;

// The folder that holds every run's throwaway folder: the player's own, in
// the temporary folder; empty when it cannot be had safely.
fs::path scratchHome() {
  std::error_code ec;
  const fs::path home = fs::temp_directory_path(ec) / ("tunnel-gunner-" + std::to_string(getuid()));
  if (ec) return {};
  ::mkdir(home.c_str(), 0700);
  struct stat st {};
  // Someone else's folder, or a link planted under that name, is not ours to fill or sweep.
  if (lstat(home.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return {};
  return home;
}

// A run's folder is "run-PID-XXXXXX": one whose process is gone was left by
// a run that was killed or aborted.
void sweepLeftovers(const fs::path& home) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(home, ec)) {
    const std::string name = entry.path().filename().string();
    long long pid = 0;
    if (std::sscanf(name.c_str(), "run-%lld-", &pid) != 1 || pid <= 0) continue;
    if (kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
    fs::remove_all(entry.path(), ec);
  }
}

}  // namespace

ScratchFolder::ScratchFolder() {
  const fs::path home = scratchHome();
  if (!home.empty()) sweepLeftovers(home);
  std::error_code ec;
  const fs::path parent = home.empty() ? fs::temp_directory_path(ec) : home;
  std::string pattern = (parent / ("run-" + std::to_string(getpid()) + "-XXXXXX")).string();
  if (!ec && mkdtemp(pattern.data())) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

void deliverReplay(Engine& engine, const std::vector<InputEvent>& lines, std::size_t& next) {
  for (; next < lines.size() && lines[next].time <= engine.clock.now(); ++next) engine.feed(lines[next]);
}

}  // namespace eng
