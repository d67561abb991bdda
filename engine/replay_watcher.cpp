/*
 * Starts the game's program again to play a replay file, and keeps the child's pid so that only
 * one runs at a time. watch() passes the child an open descriptor instead of the file's own path,
 * and reap() clears the pid to let the next request through.
 */
#include "replay_watcher.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "log.h"
#include "replay.h"

extern char** environ;

#ifndef __EMSCRIPTEN__
namespace eng {

namespace {

// The child reads its replay from this descriptor, the file opened here.
constexpr int kReplayFd = 3;

}  // namespace

ReplayWatcher::~ReplayWatcher() { reap(); }

void ReplayWatcher::reap() {
  // WNOHANG gives 0 while the child still runs, so no frame waits for it; its pid or an error both
  // clear child_.
  if (child_ > 0 && waitpid(child_, nullptr, WNOHANG) != 0) child_ = -1;
}

bool ReplayWatcher::watch(const std::string& file) {
  reap();
  if (watching()) return false;  // one at a time
  std::string why;
  const int fd = openReplay(file, why);
  if (fd < 0) {
    log("replay: cannot watch " + file + " (" + why + ")");
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fd, kReplayFd);
  std::string name = "tunnel-gunner", flag = "--replay", path = "/dev/fd/" + std::to_string(kReplayFd);
  char* argv[] = {name.data(), flag.data(), path.data(), nullptr};
  pid_t pid = 0;
  const bool started = posix_spawn(&pid, program_.c_str(), &actions, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  // The child has its own copy by now, so this one is closed whether or not the start succeeded.
  close(fd);
  if (!started) {
    log("replay: cannot start a window to watch " + file);
    return false;
  }
  child_ = pid;
  return true;
}

}  // namespace eng
#endif
