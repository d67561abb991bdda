#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine.h"
#include "replay.h"

namespace eng {

bool loadReplay(const std::string& file, Replay& out) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  if (!in) {
    std::fprintf(stderr, "tunnel-gunner: cannot read replay %s\n", file.c_str());
    return false;
  }
  std::string error;
  if (!parseReplay(text.str(), out, error)) {
    std::fprintf(stderr, "tunnel-gunner: %s is not a whole replay (%s)\n", file.c_str(), error.c_str());
    return false;
  }
  if (out.version != kGameVersion) {
    std::fprintf(stderr, "tunnel-gunner: %s was recorded by version %s; this is version %s, which cannot play it\n",
                 file.c_str(), out.version.c_str(), kGameVersion);
    return false;
  }
  return true;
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
