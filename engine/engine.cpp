/*
 * Joins the engine's parts and drives them a frame at a time. Backend events come through feed,
 * which passes each one to the controls, the input or resize, while frame moves the clock and lets
 * tweens, physics and scene collection follow the timers. Once exit is requested, frame does
 * nothing.
 */
#include "engine.h"

#include "edges.h"
#include "input_script.h"

namespace eng {

Engine::Engine(const Options& options)
    : events(clock, options.keepEvents),
      assets(options.assetDir),
      stage(StageFrame::fit(options.pixelWidth, options.pixelHeight)) {
  audio = options.silent ? makeSilentAudio(&events) : makeMixerAudio(&events);
  services = std::make_unique<LocalGameServices>([this](std::function<void()> fn) { defer(std::move(fn)); }, &events);
  input.onUnhandledBack = [this] { system.exit(); };
  system.onExit = [this] { events.add("exit"); };
}

Engine::~Engine() = default;

void Engine::frame(const std::function<void()>& deliverInput) {
  if (system.exitRequested()) return;
  inFrame_ = true;
  clock.advance();
  if (deliverInput) deliverInput();
  controls.frame();
  timers.fireDue();
  finishFrame();
  inFrame_ = false;
}

void Engine::finishFrame() {
  tweens.update();
  physics.step(1000.0 / kFramesPerSecond);
  scenes.collect();
  if (onFrameEnd) onFrameEnd();
}

void Engine::feed(const InputEvent& in) {
  if (onFeed) onFeed(in);
  if (in.isRelease) {
    controls.releaseAll();
  } else if (in.isResize) {
    resize(int(in.x), int(in.y));
  } else if (in.isPad) {
    keysLastUsed = true;
    controls.pad(in.key, in.padValue);
  } else if (in.isText) {
    keysLastUsed = true;
    input.type(in.text);
  } else if (in.isKey) {
    keysLastUsed = true;
    controls.key(in.key, in.keyPhase);
  } else {
    keysLastUsed = false;
    input.touch(in.touchPhase, in.touchId, in.x, in.y);
  }
}

void Engine::resize(int pixelWidth, int pixelHeight) {
  // Copied before stage is overwritten, since followEdges needs both frames to find how far each
  // edge moved.
  const StageFrame before = stage;
  stage = StageFrame::fit(pixelWidth, pixelHeight);
  followEdges(display, before, stage);
  scenes.resized();
}

// The exit test is needed to end the loop: after an exit request frame returns before advancing
// the clock, so the time alone would never reach ms.
void Engine::runUntil(Ms ms) {
  while (clock.now() < ms && !system.exitRequested()) frame();
}

}  // namespace eng
