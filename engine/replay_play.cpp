#include <fcntl.h>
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

ScratchFolder::ScratchFolder() {
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "tunnel-gunner-replay-XXXXXX").string();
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
