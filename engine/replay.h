#pragma once
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "clock.h"
#include "launch.h"
#include "replay_format.h"

namespace eng {

class Engine;

// How the current scene's round stands, if it plays one.
std::optional<RoundOutcome> readOutcome(Engine& engine);

// Records every round of the named scenes: hooks the engine's input, the
// end of its frames and the scenes' hiding, and hands each finished round to
// `done`. A round ends when its scene stops being current, or when the
// recorder goes (the run ended with the round still on); its outcome is
// asked of the scene once, as it hides or then.
class RoundRecorder {
public:
  RoundRecorder(Engine& engine, std::set<std::string> roundScenes, std::function<void(const Replay&)> done);
  ~RoundRecorder();
  RoundRecorder(const RoundRecorder&) = delete;
  RoundRecorder& operator=(const RoundRecorder&) = delete;
  // Looks for a round begun outside a frame (at start-up).
  void watch(bool inFrame);
  // Hands over the round so far at the end of the frame in which it was won
  // or lost; it is still handed to `done` when it ends.
  std::function<void(const Replay&)> onDecided;
  // Starts the wall clock again so that time 0 reads `second` (a world
  // board's ticket); the round on records that as its wall clock.
  void rebaseWallclock(long long second);

private:
  void finish();

  Engine& engine_;
  std::set<std::string> roundScenes_;
  std::function<void(const Replay&)> done_;
  std::optional<Replay> round_;
  long long roundScene_ = -1;         // the id of the round's scene instance
  bool outcomeTaken_ = false;         // the round's scene has hidden and told its outcome
  bool decided_ = false;              // the round was won or lost in this frame
  std::vector<std::string> pending_;  // this frame's input, not yet kept
};

// Plays a replay with no window, as fast as it can, and prints its outcome:
// 0 when it matches the stored one, 1 when not, 2 for a file not played.
int runReplayHeadless(const LaunchOptions& options, const Boot& boot);
// The largest replay file read: a round's replay is under 100 KB, and even a
// round left on its victory screen for an hour of mouse moves stays under this.
inline constexpr long long kLongestReplay = 4LL * 1024 * 1024;
// Opens a replay file for reading when it is a regular file of at most
// kLongestReplay bytes; -1, saying why in `why`, when not.
int openReplay(const std::string& file, std::string& why);
// Reads and checks a replay file; prints one line and returns false if it is
// not one this game plays.
bool loadReplay(const std::string& file, Replay& out);
// Whether the game has the scene the replay's round was played in; prints
// one line when not.
bool knowsReplayLevel(Engine& engine, const Replay& replay);
// The options that boot the game into the replay's round.
LaunchOptions replayLaunch(const LaunchOptions& options, const Replay& replay);
// Sets the engine where the recorded round began: its frame, its wall clock.
void enterReplay(Engine& engine, const Replay& replay);
// A save folder of its own for a replay, so that watching a round never
// touches the player's save; removed afterwards. They all lie in one folder
// of the player's in the temporary folder, where making one removes those
// that runs killed or aborted left behind.
class ScratchFolder {
public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

private:
  std::string path_;
};
// Delivers the replay's input due by now; `next` counts the lines delivered.
void deliverReplay(Engine& engine, const std::vector<InputEvent>& lines, std::size_t& next);

}  // namespace eng
