#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "engine.h"
#include "frame_pacer.h"
#include "launch.h"
#include "log.h"
#include "renderer.h"
#include "replay.h"
#include "replay_view.h"
#include "replay_watcher.h"
#include "sdl_events.h"
#include "window_session.h"

namespace eng {

namespace {

#ifndef __EMSCRIPTEN__
bool haveDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}
#endif

// SIGUSR1 asks the window for a dump of the current scene (--dump-on-signal),
// so a test driving the real window can see its state.
volatile std::sig_atomic_t gDumpAsked = 0;
void askForDump(int) { gDumpAsked = 1; }

#ifndef __EMSCRIPTEN__
// Written whole under another name and then renamed, so that a reader never
// sees half a dump.
void dumpIfAsked(Engine& engine, const std::string& file) {
  if (!gDumpAsked || file.empty()) return;
  gDumpAsked = 0;
  const std::string partial = file + ".partial";
  {
    std::ofstream out(partial);
    out << dumpJson(engine) << "\n";
  }
  std::rename(partial.c_str(), file.c_str());
}
#endif

// The game's icon for the window's frame and the task bar.
void setIcon(SDL_Window* window, Assets& assets) {
  SDL_Surface* icon = assets.decode("icon.png");
  if (icon) SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace

// The window and its SDL renderer, destroyed after everything drawn with them.
struct SdlWindow {
  SDL_Window* window;
  SDL_Renderer* sdl;
  ~SdlWindow() {
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
  }
};

// A window, its renderer and the engine drawn into it: what one frame step needs.
class WindowSession {
public:
  WindowSession(SDL_Window* window, SDL_Renderer* sdl, const Engine::Options& options)
      : sdlWindow_{window, sdl}, engine(options), renderer_(sdl, engine.assets), events(engine, window, sdl) {
    engine.onSceneEntered = [this] { prepare(); };
  }

  // One frame: the events that arrived and the engine's frame; then the drawing.
  void runFrame() {
    engine.frame([&] {
      SDL_Event e;
      while (SDL_PollEvent(&e)) events.handle(e);
      events.settle();
    });
  }
  void draw() {
    renderer_.draw(engine.display.root(), engine.stage, engine.scenes.fadeAlpha());
    SDL_RenderPresent(sdlWindow_.sdl);
  }
  // The textures of what the display list holds, made before it is drawn.
  void prepare() { renderer_.prepare(engine.display.root()); }
  SDL_Renderer* sdlRenderer() { return sdlWindow_.sdl; }

private:
  SdlWindow sdlWindow_;

public:
  Engine engine;

private:
  Renderer renderer_;

public:
  SdlEvents events;
};

void runWindowFrame(WindowSession& session) { session.runFrame(); }
void drawWindow(WindowSession& session) { session.draw(); }
void handleWindowEventNow(WindowSession& session, const SDL_Event& e) {
  session.events.handle(e);
  session.events.settle();
}
bool pollWhileSuspended(WindowSession& session) {
  if (!session.events.suspended()) return false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) session.events.handle(e);
  session.events.settle();
  return session.events.suspended();
}
Engine& windowEngine(WindowSession& session) { return session.engine; }
SDL_Renderer* windowRenderer(WindowSession& session) { return session.sdlRenderer(); }

int runWindow(const LaunchOptions& o, const Boot& boot) {
#ifndef __EMSCRIPTEN__
  // SDL falls back to its "offscreen" video driver when there is no display,
  // which would leave the player staring at nothing: say so instead.
  if (!haveDisplay()) {
    std::fprintf(stderr,
                 "tunnel-gunner: no display found (DISPLAY is not set).\n"
                 "Run it on a desktop, or under a virtual display:  xvfb-run -a build/tunnel-gunner\n"
                 "or without a window:  build/tunnel-gunner --headless --run-for 10000 --screenshot 5000:shot.png\n");
    return 1;
  }
#endif
  if (!o.recordFile.empty()) {
    if (const std::string why = unwritableOutput(o.recordFile); !why.empty()) {
      std::fprintf(stderr, "tunnel-gunner: cannot write %s: %s\n", o.recordFile.c_str(), why.c_str());
      return 2;
    }
  }
  // Before the window shows: a test that finds the window may ask for a dump at once.
  if (!o.signalDumpFile.empty()) std::signal(SIGUSR1, askForDump);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
    std::fprintf(stderr, "tunnel-gunner: cannot open the display: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  openAudioAhead();
  SDL_Window* window = SDL_CreateWindow(
      "Tunnel Gunner", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (o.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (!window) {
    std::fprintf(stderr, "tunnel-gunner: cannot open a window: %s\n", SDL_GetError());
    settleAudioAhead();
    SDL_Quit();
    return 1;
  }
  // Vsync lets the loop sleep in the present where the driver offers it.
  SDL_Renderer* sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!sdl) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (!sdl) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!sdl) {
    std::fprintf(stderr, "tunnel-gunner: cannot draw in the window: %s\n", SDL_GetError());
    SDL_DestroyWindow(window);
    settleAudioAhead();
    SDL_Quit();
    return 1;
  }
  int pw = o.width, ph = o.height;
  SDL_GetRendererOutputSize(sdl, &pw, &ph);

  int status = 0;
  {
    Engine::Options eo;
    eo.pixelWidth = pw;
    eo.pixelHeight = ph;
    eo.keepEvents = false;  // the window has no --events to write them to
#ifndef __EMSCRIPTEN__
    // A replay plays in a window of its own; the window that asked waits behind it.
    ReplayWatcher watcher;
#endif
    auto session = std::make_unique<WindowSession>(window, sdl, eo);
    Engine& engine = session->engine;
    // The wall clock runs with the game's own clock from the real time at
    // start, so a round recorded here plays back the same.
    engine.wallClock.makeVirtual(o.wallclock.value_or(static_cast<long long>(std::time(nullptr))));
    if (!o.dataDir.empty()) engine.system.setDocumentsFolder(o.dataDir);
    setIcon(window, engine.assets);
#ifdef __EMSCRIPTEN__
    useBrowserStorage(engine);
#else
    engine.system.watchReplay = [&watcher](const std::string& file) { watcher.watch(file); };
#endif
    boot(engine, o);
    if (!o.startScene.empty() && !engine.scenes.has(o.startScene)) {
      std::fprintf(stderr, "tunnel-gunner: --start-scene: no scene named '%s'\n", o.startScene.c_str());
      return 2;
    }
    engine.system.dispatch(SystemEvent::ApplicationStart);
    session->prepare();

#ifdef __EMSCRIPTEN__
    runInBrowser(session.release(), o, boot);  // does not return
#else
    SdlEvents& events = session->events;
    const Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 start = SDL_GetPerformanceCounter();
    const auto elapsedMicros = [&] { return std::int64_t((SDL_GetPerformanceCounter() - start) * 1'000'000 / freq); };
    FramePacer pacer;
    while (!engine.system.exitRequested()) {
      if (o.runFor && engine.clock.now() >= *o.runFor) break;
      dumpIfAsked(engine, o.signalDumpFile);
      if (events.suspended()) {
        // No frames while suspended: the clock and all that runs on it stand
        // still, and the frames go on from where they were when it resumes.
        const Uint64 before = SDL_GetPerformanceCounter();
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, 100)) events.handle(e);
        while (SDL_PollEvent(&e)) events.handle(e);
        events.settle();
        start += SDL_GetPerformanceCounter() - before;
        continue;
      }
      if (const Uint32 ms = FramePacer::sleepMillis(elapsedMicros(), engine.clock.frame())) SDL_Delay(ms);
      session->runFrame();
      if (pacer.shouldDraw(elapsedMicros(), engine.clock.frame())) session->draw();
      watcher.reap();
    }
    if (engine.finishRun && !engine.finishRun()) status = 1;
#endif
  }
  SDL_Quit();
  return status;
}

}  // namespace eng

#ifndef __EMSCRIPTEN__
namespace eng {

// Watching a replay in a window of its own, which keeps the recorded
// screen's size; its title says what it shows and how to steer it.
int runReplayWindow(const LaunchOptions& options, const Boot& boot) {
  Replay replay;
  if (!loadReplay(options.replayFile, replay)) return 2;
  if (!haveDisplay()) {
    std::fprintf(stderr, "tunnel-gunner: no display found to watch the replay in; try --headless --replay %s\n",
                 options.replayFile.c_str());
    return 1;
  }
  if (!options.signalDumpFile.empty()) std::signal(SIGUSR1, askForDump);  // before the window shows
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "tunnel-gunner: cannot open the display: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_Window* window = SDL_CreateWindow("Tunnel Gunner - replay", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        replay.width, replay.height, 0);
  SDL_Renderer* sdl = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (window && !sdl) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!sdl) {
    std::fprintf(stderr, "tunnel-gunner: cannot open a window: %s\n", SDL_GetError());
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return 1;
  }
  int status = 0;
  {
    SdlWindow owned{window, sdl};
    ReplayView view(sdl, replay, options, boot, false);
    view.onResize = [window](int width, int height) { SDL_SetWindowSize(window, width, height); };
    if (!view.playable()) status = 2;
    std::string shownTitle;
    const Uint64 freq = SDL_GetPerformanceFrequency(), start = SDL_GetPerformanceCounter();
    for (std::int64_t tick = 1; status == 0 && !view.leaving() && !view.engine().system.exitRequested(); ++tick) {
      dumpIfAsked(view.engine(), options.signalDumpFile);
      SDL_Event e;
      while (SDL_PollEvent(&e)) view.handle(e);
      if (const std::string title = view.caption(); title != shownTitle) {
        SDL_SetWindowTitle(window, title.c_str());
        shownTitle = title;
      }
      view.step();
      view.draw();
      SDL_RenderPresent(sdl);
      const std::int64_t due = tick * 1'000'000 / kFramesPerSecond;
      const std::int64_t at = std::int64_t((SDL_GetPerformanceCounter() - start) * 1'000'000 / freq);
      if (due > at) SDL_Delay(Uint32((due - at) / 1000));
    }
  }
  SDL_Quit();
  return status;
}

}  // namespace eng
#else
namespace eng {
int runReplayWindow(const LaunchOptions&, const Boot&) {
  std::fprintf(stderr, "tunnel-gunner: replays are watched on the desktop\n");
  return 2;
}
}  // namespace eng
#endif
