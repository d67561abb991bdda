#include "replay.h"

#include <cstdlib>

#include "engine.h"

namespace eng {

namespace {

// A number from the published state, which is JSON text.
std::optional<double> published(const StateDump& state, const std::string& name) {
  for (const auto& [key, json] : state.values()) {
    if (key != name) continue;
    if (json == "true") return 1;
    if (json == "false") return 0;
    char* end = nullptr;
    const double v = std::strtod(json.c_str(), &end);
    if (end == json.c_str()) return std::nullopt;
    return v;
  }
  return std::nullopt;
}

}  // namespace

std::optional<RoundOutcome> readOutcome(Engine& engine) {
  SceneModule* module = engine.scenes.module(engine.scenes.current());
  if (!module) return std::nullopt;
  StateDump state;
  module->publishOutcome(state);
  const auto won = published(state, "winPending"), lost = published(state, "losePending");
  const auto seconds = published(state, "clockSeconds"), diamonds = published(state, "diamondCount");
  const auto energy = published(state, "energy");
  if (!won || !lost || !seconds || !diamonds || !energy) return std::nullopt;
  RoundOutcome o;
  o.result = *won == 0 ? "won" : *lost == 0 ? "lost" : "running";
  o.seconds = (long long)*seconds;
  o.diamonds = (long long)*diamonds;
  o.energy = *energy;
  return o;
}

RoundRecorder::RoundRecorder(Engine& engine, std::set<std::string> roundScenes, std::function<void(const Replay&)> done)
    : engine_(engine), roundScenes_(std::move(roundScenes)), done_(std::move(done)) {
  engine_.onFeed = [this](const InputEvent& in) {
    // Input between frames (while the window is away) counts on the next one.
    const Ms at = engine_.clock.frameTime(engine_.clock.frame() + (engine_.inFrame() ? 0 : 1));
    pending_.push_back(scriptLine(at, in));
  };
  engine_.onFrameEnd = [this] { watch(true); };
}

RoundRecorder::~RoundRecorder() {
  engine_.onFeed = nullptr;
  engine_.onFrameEnd = nullptr;
  finish();
}

void RoundRecorder::watch(bool inFrame) {
  const std::string& current = engine_.scenes.current();
  const Scene* scene = roundScenes_.count(current) ? engine_.scenes.scene(current) : nullptr;
  if (round_ && (!scene || scene->id() != roundScene_)) finish();
  if (!round_ && scene) {
    pending_.clear();  // what came before the round
    Replay r;
    r.level = current;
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
  const bool wasRunning = round_->outcome.result == "running";
  if (auto outcome = readOutcome(engine_)) round_->outcome = *outcome;
  if (wasRunning && round_->outcome.result != "running" && onDecided) onDecided(*round_);
}

void RoundRecorder::finish() {
  if (!round_) return;
  Replay r = std::move(*round_);
  round_.reset();
  roundScene_ = -1;
  if (done_) done_(r);
}

}  // namespace eng
