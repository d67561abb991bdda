/*
 * Runs the game without a window: input comes from a script or a replay, and the results are
 * screenshots, state dumps, an event log and an exit status. runReplayHeadless turns a replay into
 * launch options and hands over to the same run as an ordinary launch. That run checks its files,
 * boots the engine, then alternates frames with captures until the end time, the replay's last
 * frame or an exit request. Status 2 means the run was refused before its first frame, 1 that an
 * output failed or a replay's outcome differed.
 */
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine.h"
#include "launch.h"
#include "log.h"
#include "renderer.h"
#include "replay.h"

namespace eng {

namespace {

// The virtual wall clock starts here unless --wallclock says otherwise:
// 2026-01-01 00:00:00 UTC.
constexpr long long kDefaultWallclock = 1767225600;

bool readFile(const std::string& path, std::string& out) {
  std::error_code ec;
  // Turns away folders and missing paths; the error_code overload reports failure as false instead
  // of throwing.
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

// Draws only the frames that are saved: the software renderer is slow.
class OffscreenCamera {
public:
  OffscreenCamera(Engine& engine, int w, int h) : engine_(engine) { open(w, h); }
  ~OffscreenCamera() { close(); }
  // The picture takes the screen's new size.
  void resize(int w, int h) {
    close();
    open(w, h);
  }
  bool shoot(const std::string& file) {
    if (!renderer_) return false;
    renderer_->draw(engine_.display.root(), engine_.stage, engine_.scenes.fadeAlpha());
    return renderer_->savePng(engine_.stage, file);
  }

private:
  void open(int w, int h) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    // A failure at either SDL step leaves renderer_ null, which shoot reports as a failed save.
    if (surface_) sdl_ = SDL_CreateSoftwareRenderer(surface_);
    if (sdl_) renderer_ = std::make_unique<Renderer>(sdl_, engine_.assets);
  }
  void close() {
    // Torn down in reverse of open, because the Renderer was built on sdl_ and sdl_ draws into
    // surface_. The pointers are nulled so that a failed reopen is not mistaken for a live one.
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
    sdl_ = nullptr;
    surface_ = nullptr;
  }

  Engine& engine_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
};

void deliver(Engine& engine, OffscreenCamera* camera, const InputEvent& ev) {
  // The engine takes the resize first, so stage already has its new shape when the camera reopens
  // at that size.
  engine.feed(ev);
  if (ev.isResize && camera) camera->resize(int(ev.x), int(ev.y));
}

// Writes `text` to `file`; false when any of it did not reach the file.
bool writeFile(const std::string& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
  out.close();
  return !out.fail();
}

}  // namespace

int runReplayHeadless(const LaunchOptions& options, const Boot& boot) {
  Replay replay;
  if (!loadReplay(options.replayFile, replay)) return 2;
  LaunchOptions run = replayLaunch(options, replay);
  // Declared outside the if so that the folder object lives until the run that uses its path has
  // returned.
  ScratchFolder scratch;
  if (run.dataDir.empty()) run.dataDir = scratch.path();
  return runHeadless(run, boot, &replay);
}

int runHeadless(const LaunchOptions& o, const Boot& boot) { return runHeadless(o, boot, nullptr); }

int runHeadless(const LaunchOptions& o, const Boot& boot, const Replay* replay) {
  std::vector<std::string> outputs;
  for (const auto& s : o.screenshots) outputs.push_back(s.second);
  for (const auto& d : o.dumps) outputs.push_back(d.second);
  if (!o.eventsFile.empty()) outputs.push_back(o.eventsFile);
  if (!o.recordFile.empty()) outputs.push_back(o.recordFile);
  // Outputs are checked before the engine exists, so a bad path stops the run at once and not
  // after a long simulation.
  for (const std::string& file : outputs) {
    if (const std::string why = unwritableOutput(file); !why.empty()) {
      std::fprintf(stderr, "tunnel-gunner: cannot write %s: %s\n", file.c_str(), why.c_str());
      return 2;
    }
  }
  std::vector<InputEvent> script;
  if (replay) {
    std::string text, error;
    for (const std::string& line : replay->input) text += line + "\n";
    if (!parseInputScript(text, script, error)) return 2;  // checked when the replay was read
  }
  if (!o.inputFile.empty()) {
    std::string text, error;
    if (!readFile(o.inputFile, text)) {
      std::fprintf(stderr, "tunnel-gunner: cannot read input script %s (not a readable file)\n", o.inputFile.c_str());
      return 2;
    }
    if (!parseInputScript(text, script, error)) {
      std::fprintf(stderr, "tunnel-gunner: %s: %s\n", o.inputFile.c_str(), error.c_str());
      return 2;
    }
  }

  Engine::Options eo;
  eo.silent = true;
  eo.pixelWidth = o.width;
  eo.pixelHeight = o.height;
  eo.keepEvents = !o.eventsFile.empty();
  Engine engine(eo);
  engine.wallClock.makeVirtual(o.wallclock.value_or(kDefaultWallclock));
  if (!o.dataDir.empty()) engine.system.setDocumentsFolder(o.dataDir);
  // A replayed round's save is thrown away with the run: nothing of it need reach the disk.
  engine.system.setDocumentsThrowaway(replay != nullptr);

  auto shots = o.screenshots;
  auto dumps = o.dumps;
  auto byTime = [](const auto& a, const auto& b) { return a.first < b.first; };
  std::stable_sort(shots.begin(), shots.end(), byTime);
  std::stable_sort(dumps.begin(), dumps.end(), byTime);
  // Without a replay, the run lasts to the latest of runFor and the capture times: runFor 3000
  // with a dump at 5000 ends at 5000. With none of them given it lasts 10000, while an explicit
  // runFor of 0 alone runs no frames.
  Ms end = o.runFor.value_or(0);
  for (auto& s : shots) end = std::max(end, s.first);
  for (auto& d : dumps) end = std::max(end, d.first);
  if (!o.runFor && shots.empty() && dumps.empty()) end = 10000;

  std::unique_ptr<OffscreenCamera> camera;
  if (!shots.empty()) camera = std::make_unique<OffscreenCamera>(engine, o.width, o.height);

  if (replay) enterReplay(engine, *replay);
  boot(engine, o);
  if (replay && !knowsReplayLevel(engine, *replay)) return 2;
  if (!o.startScene.empty() && !engine.scenes.has(o.startScene)) {
    std::fprintf(stderr, "tunnel-gunner: --start-scene: no scene named '%s'\n", o.startScene.c_str());
    return 2;
  }
  engine.system.dispatch(SystemEvent::ApplicationStart);
  if (replay && replay->startedInFrame) engine.finishFrame();

  int status = 0;
  std::size_t nextInput = 0, nextShot = 0, nextDump = 0;
  // Takes whatever has come due; the cursors only move forward, so a dump or shot is attempted
  // once, at the first capture whose time reaches it. camera is set whenever shots is not empty,
  // so the second loop may use it unchecked.
  auto capture = [&] {
    const Ms now = engine.clock.now();
    for (; nextDump < dumps.size() && dumps[nextDump].first <= now; ++nextDump) {
      if (!writeFile(dumps[nextDump].second, dumpJson(engine) + "\n")) {
        std::fprintf(stderr, "tunnel-gunner: cannot write %s\n", dumps[nextDump].second.c_str());
        status = 1;
      }
    }
    for (; nextShot < shots.size() && shots[nextShot].first <= now; ++nextShot) {
      if (!camera->shoot(shots[nextShot].second)) {
        std::fprintf(stderr, "tunnel-gunner: cannot write %s\n", shots[nextShot].second.c_str());
        status = 1;
      }
    }
  };
  // Runs inside frame, after the clock has advanced, so an event is fed in the first frame at or
  // past its time and before that frame's timers.
  auto input = [&] {
    for (; nextInput < script.size() && script[nextInput].time <= engine.clock.now(); ++nextInput) {
      deliver(engine, camera.get(), script[nextInput]);
    }
  };

  // Takes the captures already due before the first frame runs.
  capture();
  while ((replay ? engine.clock.frame() < replay->endFrame : engine.clock.now() < end) &&
         !engine.system.exitRequested()) {
    engine.frame(input);
    capture();
  }
  // Whatever was asked for after the application ended shows its last frame.
  for (auto& d : dumps) d.first = std::min(d.first, engine.clock.now());
  // A dump asked for at 9000 in a run that stopped at 4000 becomes 4000 and is due at once.
  // Clamping keeps the lists sorted, and the cursors skip what was already taken.
  for (auto& sh : shots) sh.first = std::min(sh.first, engine.clock.now());
  capture();
  if (engine.finishRun && !engine.finishRun()) status = 1;

  if (!o.eventsFile.empty()) {
    std::string text;
    for (const std::string& line : engine.events.lines()) text += line + "\n";
    if (!writeFile(o.eventsFile, text)) {
      std::fprintf(stderr, "tunnel-gunner: cannot write %s\n", o.eventsFile.c_str());
      status = 1;
    }
  }
  if (replay) {
    const std::optional<RoundOutcome> outcome = readOutcome(engine);
    // A replay that leaves no outcome counts as a mismatch.
    const bool same = outcome && *outcome == replay->outcome;
    std::printf("%s: %s\n", outcome ? describe(*outcome).c_str() : "no round",
                same ? "matches the recorded round" : ("the recorded round was " + describe(replay->outcome)).c_str());
    if (!same) status = 1;
  }
  return status;
}

}  // namespace eng
