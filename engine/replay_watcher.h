#pragma once
#include <sys/types.h>

#include <string>

namespace eng {

// Plays kept replays in windows of their own: `program` (this very game)
// started again with --replay, one at a time, with no shell in between.
// The file is opened and checked at the moment it is asked for (a regular
// file of a replay's size) and the child reads that very file, so a file
// swapped for a FIFO or a device since the board was drawn neither blocks
// the child nor keeps the next request waiting.
class ReplayWatcher {
public:
  explicit ReplayWatcher(std::string program = "/proc/self/exe") : program_(std::move(program)) {}
  ~ReplayWatcher();
  ReplayWatcher(const ReplayWatcher&) = delete;
  ReplayWatcher& operator=(const ReplayWatcher&) = delete;

  // Starts the replay of `file`; false (with one line) when it is not
  // played: not a replay file, or another replay is still being watched.
  bool watch(const std::string& file);
  // Reaps the watching child once it has ended; called every frame.
  void reap();
  bool watching() const { return child_ > 0; }

private:
  std::string program_;
  pid_t child_ = -1;
};

}  // namespace eng
