#include "engine.h"

#include "edges.h"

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
  clock.advance();
  if (deliverInput) deliverInput();
  controls.frame();
  timers.fireDue();
  tweens.update();
  physics.step(1000.0 / kFramesPerSecond);
  scenes.collect();
}

void Engine::resize(int pixelWidth, int pixelHeight) {
  const StageFrame before = stage;
  stage = StageFrame::fit(pixelWidth, pixelHeight);
  followEdges(display, before, stage);
  scenes.resized();
}

void Engine::runUntil(Ms ms) {
  while (clock.now() < ms && !system.exitRequested()) frame();
}

}  // namespace eng
