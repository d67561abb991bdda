/*
 * Plays a recorded round again in an engine of its own and draws it with the renderer it is
 * handed. The constructor parses the recorded input and boots the engine; step() then feeds each
 * line once the engine's clock has reached its time, and at the recorded end frame compares the
 * outcome with the recorded one. Key events only set flags in PlaybackKeys, which step() and
 * caption() read afterwards.
 */
#include "replay_view.h"

#include <SDL.h>

#include <cstdio>

namespace eng {

void PlaybackKeys::apply(PlaybackControl control) {
  switch (control) {
    case PlaybackControl::Pause:
      // Pause is a toggle apart from the speed: choosing a speed while paused keeps the pause, and
      // the new speed counts once it is lifted.
      paused = !paused;
      break;
    case PlaybackControl::Speed1:
      speed = 1;
      break;
    case PlaybackControl::Speed2:
      speed = 2;
      break;
    case PlaybackControl::Speed4:
      speed = 4;
      break;
    case PlaybackControl::Leave:
      leave = true;
      break;
  }
}

void PlaybackKeys::handle(const SDL_Event& e) {
  if (e.type == SDL_QUIT) leave = true;
  // The back key leaves as it lifts, as it acts in the game: a lift that came
  // after the leave would reach the game the watcher goes back to, as its back key.
  const SDL_Keycode key = e.key.keysym.sym;
  if (e.type == SDL_KEYUP && (key == SDLK_ESCAPE || key == SDLK_AC_BACK)) return apply(PlaybackControl::Leave);
  // Repeats are dropped so that holding Space or P toggles the pause once instead of flickering
  // it.
  if (e.type != SDL_KEYDOWN || e.key.repeat) return;
  switch (key) {
    case SDLK_SPACE:
    case SDLK_p:
      return apply(PlaybackControl::Pause);
    case SDLK_1:
    case SDLK_KP_1:
      return apply(PlaybackControl::Speed1);
    case SDLK_2:
    case SDLK_KP_2:
      return apply(PlaybackControl::Speed2);
    case SDLK_4:
    case SDLK_KP_4:
      return apply(PlaybackControl::Speed4);
    default:
      return;
  }
}

ReplayView::ReplayView(SDL_Renderer* sdl, const Replay& replay, const LaunchOptions& options, const Boot& boot,
                       bool silent)
    : replay_(replay) {
  LaunchOptions o = replayLaunch(options, replay);
  if (o.dataDir.empty()) o.dataDir = scratch_.path();
  {
    std::string text, error;
    for (const std::string& line : replay.input) text += line + "\n";
    parseInputScript(text, lines_, error);  // checked when the replay was read
  }
  Engine::Options eo;
  eo.pixelWidth = o.width;
  eo.pixelHeight = o.height;
  eo.silent = silent;
  eo.keepEvents = false;
  engine_ = std::make_unique<Engine>(eo);
  renderer_ = std::make_unique<Renderer>(sdl, engine_->assets);
  // Hooked up before boot() runs, so that a scene entered while booting is prepared too.
  engine_->onSceneEntered = [this] { renderer_->prepare(engine_->display.root()); };
  if (!o.dataDir.empty()) engine_->system.setDocumentsFolder(o.dataDir);
  engine_->system.setDocumentsThrowaway(true);  // a watched round's save goes with it
  enterReplay(*engine_, replay);
  boot(*engine_, o);
  playable_ = knowsReplayLevel(*engine_, replay);
  if (!playable_) return;
  engine_->system.dispatch(SystemEvent::ApplicationStart);
  if (replay.startedInFrame) engine_->finishFrame();
}

void ReplayView::step() {
  Engine& engine = *engine_;
  // The end is tested before each frame, so a fast replay does not overshoot: at 4x with two
  // frames left, two run and the loop stops.
  for (int i = 0; i < keys_.speed && !keys_.paused && engine.clock.frame() < replay_.endFrame; ++i) {
    engine.frame([&] {
      const Ms now = engine.clock.now();
      // next_ lives on between frames, so each line is fed once. The first line still in the
      // future stops the loop, which relies on the lines being in time order.
      for (; next_ < lines_.size() && lines_[next_].time <= now; ++next_) {
        engine.feed(lines_[next_]);
        if (lines_[next_].isResize && onResize) onResize(int(lines_[next_].x), int(lines_[next_].y));
      }
    });
  }
  // outcome_ doubles as the mark that the end was told: once set, later steps return here.
  if (engine.clock.frame() < replay_.endFrame || outcome_) return;
  const std::optional<RoundOutcome> outcome = readOutcome(engine);
  // With no outcome to read, the text begins "no round" and never counts as a match, so the
  // recorded outcome is named after it.
  outcome_ = outcome ? describe(*outcome) : "no round";
  *outcome_ += outcome && *outcome == replay_.outcome ? ": matches the recorded round"
                                                      : ": the recorded round was " + describe(replay_.outcome);
  std::printf("replay over: %s\n", outcome_->c_str());
  std::fflush(stdout);
}

void ReplayView::draw() { renderer_->draw(engine_->display.root(), engine_->stage, engine_->scenes.fadeAlpha()); }

std::string ReplayView::caption() const {
  return "Tunnel Gunner - replay at " + std::to_string(keys_.speed) + "x" + (keys_.paused ? ", paused" : "") +
         (over() ? ", over" : "") + " - Space: pause, 1/2/4: speed, Escape: close";
}

}  // namespace eng
