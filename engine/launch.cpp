/*
 * Turns the command line into one run of the game and its exit code, and checks asset folders and
 * output files for use. launch parses first, answers help and version without needing assets, then
 * checks the assets and picks one of four backends by replay file and headless mode. Both checks
 * return a reason as text, empty when there is none.
 */
#include "launch.h"

#include <unistd.h>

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
    // Flushing now brings out a failed write, such as to a full disk, while the exit code can
    // still report it.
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

std::string unwritableOutput(const std::string& file) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path path(file);
  const fs::file_status target = fs::status(path, ec);
  if (fs::is_directory(target)) return "it is a folder";
  if (fs::exists(target) && !fs::is_regular_file(target)) return "it is not a regular file";
  if (fs::exists(target)) return access(file.c_str(), W_OK) == 0 ? "" : "it is not writable";
  // A bare name such as "out.json" has an empty parent path, which stands for the current folder.
  const fs::path parent = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  if (!fs::is_directory(parent, ec)) return "there is no folder " + parent.string();
  return access(parent.c_str(), W_OK | X_OK) == 0 ? "" : "the folder " + parent.string() + " is not writable";
}

std::string missingAssets(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // is_empty returns false on an error, so without the `ec` test after it an unreadable folder
  // would pass.
  if (fs::is_directory(dir, ec) && !fs::is_empty(dir, ec) && !ec) return "";
  return "tunnel-gunner: the game's art and sounds are missing: " + dir +
         " is not there or is empty.\n"
         "Build them with the game:  cmake -S . -B build -G Ninja && cmake --build build  (they go to build/assets)\n";
}

}  // namespace eng
