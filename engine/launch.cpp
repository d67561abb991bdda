#include "launch.h"

#include <csignal>
#include <cstdio>
#include <filesystem>

#include "assets.h"

namespace eng {

#ifndef TG_VERSION
#define TG_VERSION "unknown"
#endif

int launch(int argc, char** argv, const Boot& boot) {
  std::vector<std::string> args(argv + 1, argv + argc);
  LaunchOptions options;
  std::string error;
  if (!parseLaunchOptions(args, options, error)) {
    std::fprintf(stderr, "tunnel-gunner: %s\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(launchUsage(), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  }
  if (options.version) {
    std::printf("tunnel-gunner %s\n", TG_VERSION);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  }
  // A file-size limit makes a write fail, which the game reports, instead of killing it.
  std::signal(SIGXFSZ, SIG_IGN);
  if (const std::string why = missingAssets(Assets::besideExecutable()); !why.empty()) {
    std::fputs(why.c_str(), stderr);
    return 1;
  }
  if (!options.replayFile.empty()) {
    return options.headless ? runReplayHeadless(options, boot) : runReplayWindow(options, boot);
  }
  return options.headless ? runHeadless(options, boot) : runWindow(options, boot);
}

std::string missingAssets(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_directory(dir, ec) && !fs::is_empty(dir, ec) && !ec) return "";
  return "tunnel-gunner: the game's art and sounds are missing: " + dir +
         " is not there or is empty.\n"
         "Build them with the game:  cmake -S . -B build -G Ninja && cmake --build build  (they go to build/assets)\n";
}

}  // namespace eng
