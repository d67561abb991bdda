/*
 * Builds a round from callbacks that the engine fires. Fed input becomes script lines in a pending
 * list, and the end of a frame moves that list into the open round or drops it. The same step
 * opens and closes rounds by comparing scene ids, so a new instance of the same scene counts as a
 * new round. The outcome is read as the scene hides, because by the time the step notices the
 * change another scene is current.
 */
#include "replay.h"

#include "engine.h"

namespace eng {

std::optional<RoundOutcome> readOutcome(Engine& engine) {
  const SceneModule* module = engine.scenes.module(engine.scenes.current());
  return module ? module->outcome() : std::nullopt;
}

RoundRecorder::RoundRecorder(Engine& engine, std::set<std::string> roundScenes, std::function<void(const Replay&)> done)
    : engine_(engine), roundScenes_(std::move(roundScenes)), done_(std::move(done)) {
  engine_.onFeed = [this](const InputEvent& in) {
    // Input between frames (while the window is away) counts on the next one.
    const Ms at = engine_.clock.frameTime(engine_.clock.frame() + (engine_.inFrame() ? 0 : 1));
    pending_.push_back(scriptLine(at, in));
  };
  engine_.onFrameEnd = [this] { watch(true); };
  engine_.scenes.onDecided = [this](const Scene& scene, const SceneModule& module) {
    if (!round_ || scene.id() != roundScene_) return;
    if (auto outcome = module.outcome()) round_->outcome = *outcome;
    // outcomeTaken_ stays false here, so the outcome is read again when the scene hides.
    decided_ = true;
  };
  engine_.scenes.onHiding = [this](const Scene& scene, const SceneModule& module) {
    if (!round_ || scene.id() != roundScene_ || outcomeTaken_) return;
    if (auto outcome = module.outcome()) round_->outcome = *outcome;
    outcomeTaken_ = true;
  };
}

RoundRecorder::~RoundRecorder() {
  // Unhooked before finish(), so that no engine callback reaches a recorder that is going away.
  engine_.onFeed = nullptr;
  engine_.onFrameEnd = nullptr;
  engine_.scenes.onHiding = nullptr;
  engine_.scenes.onDecided = nullptr;
  finish();
}

void RoundRecorder::watch(bool inFrame) {
  const std::string& current = engine_.scenes.current();
  const Scene* scene = roundScenes_.count(current) ? engine_.scenes.scene(current) : nullptr;
  // Closing comes before opening, so one call can end a round and begin the next.
  if (round_ && (!scene || scene->id() != roundScene_)) finish();
  if (!round_ && scene) {
    pending_.clear();  // what came before the round
    Replay r;
    r.level = current;
    // Counts whole seconds back to time 0: with the clock at 12500 ms and the wall clock at 1000,
    // the base is 1000 - 12 = 988.
    r.wallclockBase = engine_.wallClock.seconds() - engine_.clock.now() / 1000;
    r.width = engine_.stage.pixelWidth;
    r.height = engine_.stage.pixelHeight;
    r.startFrame = engine_.clock.frame();
    r.startedInFrame = inFrame;
    r.endFrame = r.startFrame;
    round_ = std::move(r);
    roundScene_ = scene->id();
  }
  if (!round_) {
    pending_.clear();
    return;
  }
  for (std::string& line : pending_) round_->input.push_back(std::move(line));
  pending_.clear();
  round_->endFrame = engine_.clock.frame();
  if (decided_ && onDecided) onDecided(*round_);
  decided_ = false;
}

void RoundRecorder::rebaseWallclock(long long second) {
  engine_.wallClock.makeVirtual(second);
  if (round_) round_->wallclockBase = second;
}

void RoundRecorder::finish() {
  if (!round_) return;
  // The run ended with the round on: its scene is still the current one.
  if (!outcomeTaken_) {
    const Scene* scene = engine_.scenes.scene(engine_.scenes.current());
    if (scene && scene->id() == roundScene_) {
      if (auto outcome = readOutcome(engine_)) round_->outcome = *outcome;
    }
  }
  outcomeTaken_ = false;
  // Moved out and cleared before done_ runs, so the callback finds no round on and a second
  // finish() does nothing.
  Replay r = std::move(*round_);
  round_.reset();
  roundScene_ = -1;
  if (done_) done_(r);
}

}  // namespace eng
