#pragma once
#include <memory>
#include <string>

#include "assets.h"
#include "audio.h"
#include "clock.h"
#include "controls.h"
#include "display.h"
#include "event_log.h"
#include "input.h"
#include "physics.h"
#include "random.h"
#include "scenes.h"
#include "services.h"
#include "stage_frame.h"
#include "system.h"
#include "timers.h"
#include "tweens.h"

namespace eng {

struct InputEvent;

// The parts of the platform layer, wired together, and the frame.
//
// The order of work inside a frame is fixed, and this is the one place that
// says it:
//   1. the clock moves to the frame's time;
//   2. input: the backend delivers the touches and keys that arrived, and
//      a knob held by a key or a controller slides on;
//   3. timers due by now fire (due-time order, then creation order);
//   4. tweens advance and finished ones run their completion callbacks;
//   5. the physics world steps one frame and reports its contacts;
//   6. the backend draws the frame (the headless one only when it is saved).
class Engine {
public:
  struct Options {
    std::string assetDir = Assets::besideExecutable();
    bool silent = false;  // no audio device at all
    int pixelWidth = 960, pixelHeight = 640;
    bool keepEvents = true;  // false: the event log records nothing (no one asked for it)
  };
  explicit Engine(const Options& options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Clock clock;
  EventLog events;
  Assets assets;
  Display display{clock, assets};
  Timers timers{clock};
  Tweens tweens{clock};
  Input input{display};
  Controls controls{display, input};
  // The player's last input came from the keys or a controller, not from a
  // finger or the mouse: what a screen that names the controls says.
  bool keysLastUsed = false;
  Physics physics;
  System system;
  Random random;
  WallClock wallClock{clock};
  StageFrame stage;
  std::unique_ptr<Audio> audio;
  std::unique_ptr<GameServices> services;
  // Watchers (the round recorder): each input fed, and the end of each frame.
  // They outlive the scenes, whose game may hold the watcher.
  std::function<void(const InputEvent&)> onFeed;
  std::function<void()> onFrameEnd;
  // A scene was entered and built, and again once a fade into it ended (the
  // window makes its textures then).
  std::function<void()> onSceneEntered;
  // Finishes the game's own files of the run (the round's replay) before the
  // backend says how the run went; false when one of them could not be written.
  std::function<bool()> finishRun;
  Scenes scenes{*this};

  // Steps 1 to 5 of a frame; `deliverInput` is step 2.
  void frame(const std::function<void()>& deliverInput = {});
  // Steps 3 to 5 without their timers: the rest of a frame in which a scene
  // was entered (a replay enters its round there).
  void finishFrame();
  // A backend hands its input to the game through here, one event at a time:
  // touches, keys, typed text, the controller, a resize, everything let go.
  void feed(const InputEvent& input);
  bool inFrame() const { return inFrame_; }
  // Runs frames until the clock reaches `ms` (or the application ends).
  void runUntil(Ms ms);

  // The screen changed size: the stage frame follows it, every object placed
  // from an edge moves with its edge, and the scenes hear of it.
  void resize(int pixelWidth, int pixelHeight);
  // Runs fn on the next frame, owned by the application (services' callbacks).
  void defer(std::function<void()> fn) { timers.after(0, 0, std::move(fn)); }

private:
  bool inFrame_ = false;
};

}  // namespace eng
