#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine.h"
#include "input_script.h"
#include "launch.h"
#include "renderer.h"
#include "replay.h"

union SDL_Event;
struct SDL_Renderer;

namespace eng {

// The keys of a watched round: Space or P pauses, 1, 2 and 4 set the speed,
// Escape (or the back key) leaves.
enum class PlaybackControl { Pause, Speed1, Speed2, Speed4, Leave };
struct PlaybackKeys {
  bool paused = false, leave = false;
  int speed = 1;
  void handle(const SDL_Event& e);
  void apply(PlaybackControl control);
};

// A recorded round played again, in a game of its own drawn through a
// window's renderer: the desktop's replay window, and the page's replay view
// over the game that asked for it. The round plays in a save folder of its
// own (removed with it) unless the options name one, and records nothing.
class ReplayView {
public:
  // `silent`: no audio device of its own (the page's game holds the one there is).
  ReplayView(SDL_Renderer* sdl, const Replay& replay, const LaunchOptions& options, const Boot& boot, bool silent);
  ReplayView(const ReplayView&) = delete;
  ReplayView& operator=(const ReplayView&) = delete;

  // False (with one line said) when the game has no scene of the replay's level.
  bool playable() const { return playable_; }
  void handle(const SDL_Event& e) { keys_.handle(e); }
  void apply(PlaybackControl control) { keys_.apply(control); }
  // One step of the watcher's clock: as many of the round's frames as the
  // speed says, none while paused or once the round is over. Says the
  // outcome once, when the last recorded frame has run.
  void step();
  void draw();
  bool over() const { return outcome_.has_value(); }
  bool leaving() const { return keys_.leave; }
  const PlaybackKeys& keys() const { return keys_; }
  // How the round ended, as the headless replay says it, with whether it is
  // the recorded one; empty until it is over.
  const std::optional<std::string>& outcome() const { return outcome_; }
  // What the view is, its speed and its keys: the window's title, the page's bar.
  std::string caption() const;
  Engine& engine() { return *engine_; }
  // The recorded screen's size changed (a resize line of the round).
  std::function<void(int width, int height)> onResize;

private:
  ScratchFolder scratch_;
  Replay replay_;
  std::vector<InputEvent> lines_;
  std::size_t next_ = 0;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<Renderer> renderer_;
  PlaybackKeys keys_;
  bool playable_ = false;
  std::optional<std::string> outcome_;
};

}  // namespace eng
