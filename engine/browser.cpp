// The browser backend: the window backend's frames driven by the browser's main loop, the
// save folder kept in the browser's storage, and the rounds the leaderboards' play marks
// watch played in the page over the game. Built only for WebAssembly (see webapp/).
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <utility>

#include "engine.h"
#include "launch.h"
#include "replay_view.h"
#include "state_dump.h"
#include "window_session.h"

namespace eng {

namespace {

// Mounted on IndexedDB and loaded by webapp/pre.js before the program starts.
constexpr const char* kSaveFolder = "/save";
// Frames that are late run without being drawn until the game is back on the clock; a gap
// longer than this (the whole page stalled) is skipped instead of raced through.
constexpr std::int64_t kMaxCatchUpFrames = 30;
// A watched round's last frame stays on the screen this long before the game comes back.
constexpr std::int64_t kReplayEndTicks = 5 * kFramesPerSecond;

// SQLite calls this as each write statement commits; the page writes the folder out to
// IndexedDB right after the statement, once control is back with the browser.
int persistAfterCommit(void*) {
  EM_ASM({ Module.persistSave(); });
  return 0;
}

// Runs for every database the game opens.
int watchCommits(sqlite3* db, char**, const void*) {
  sqlite3_commit_hook(db, persistAfterCommit, nullptr);
  return SQLITE_OK;
}
using AutoExtension = void (*)();

// A round watched in the page: the game stands still behind it (its clock, its sounds) and
// goes on where it was when the round is left.
struct WatchedRound {
  std::unique_ptr<ReplayView> view;
  double start = 0;  // ms on the page's clock at which the watcher's tick 0 was due
  std::int64_t ticks = 0, ticksOver = 0;
  std::string shownCaption;

  void restartClockAt(double now) { start = now - double(ticks) * 1000.0 / kFramesPerSecond; }
};

struct BrowserLoop {
  WindowSession* session;
  LaunchOptions options;
  Boot boot;
  double start = 0;  // ms on the page's clock at which frame 0 was due
  double framesRun = 0, framesDrawn = 0;
  // The browser's Back was handed to the game as the back key and the game has not yet said
  // whether it took it.
  bool browserBackPending = false;
  // The replay file the game asked to watch, taken up after its frame; the round watched.
  std::string replayAsked;
  WatchedRound watched;

  // Frame n of the game is due n / 30 s after `start`; from now on the current one is.
  void restartClockAt(double now, const Clock& clock) { start = now - double(Clock::frameTime(clock.frame())); }
};

BrowserLoop* theLoop = nullptr;

SDL_Event windowEvent(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  return e;
}

// The browser's Back, once the game has run the frame that read it: a back key the game
// took leaves the page where it is, with Back guarded again for the next press.
void settleBrowserBack(BrowserLoop& loop) {
  if (!loop.browserBackPending) return;
  loop.browserBackPending = false;
  EM_ASM({ Module.guardBack(); });
}

// The page's bar over a watched round says what it is, its speed and its keys (the
// desktop's replay window says it in its title).
void showReplayBar(WatchedRound& watched) {
  const ReplayView& view = *watched.view;
  const std::string caption = view.caption();
  if (caption == watched.shownCaption) return;
  watched.shownCaption = caption;
  const std::string outcome = view.outcome().value_or("");
  EM_ASM(
      {
        if (Module.showReplayBar) Module.showReplayBar($0, !!$1, UTF8ToString($2));
      },
      view.keys().speed, view.keys().paused, outcome.c_str());
}

// The game asked to watch a round: it plays over the game, in a game of its own drawn on the
// same canvas at the recorded screen's size (letterboxed into the page), without sound of its
// own (the game holds the page's audio); the game's sounds wait.
void startWatching(BrowserLoop& loop, double now) {
  const std::string file = std::exchange(loop.replayAsked, "");
  Replay replay;
  if (!loadReplay(file, replay)) return;  // says why
  LaunchOptions options = loop.options;
  options.replayFile = file;  // so the watched game records and sends nothing
  options.dataDir.clear();    // and keeps its save in a folder of its own
  SDL_Renderer* sdl = windowRenderer(*loop.session);
  auto view = std::make_unique<ReplayView>(sdl, replay, options, loop.boot, true);
  if (!view->playable()) return;
  SDL_RenderSetLogicalSize(sdl, replay.width, replay.height);
  view->onResize = [sdl](int width, int height) { SDL_RenderSetLogicalSize(sdl, width, height); };
  windowEngine(*loop.session).audio->setSuspended(true);
  loop.watched = WatchedRound{std::move(view), now};
  showReplayBar(loop.watched);
}

void stopWatching(BrowserLoop& loop, double now) {
  loop.watched = WatchedRound{};
  SDL_RenderSetLogicalSize(windowRenderer(*loop.session), 0, 0);
  EM_ASM({
    if (Module.hideReplayBar) Module.hideReplayBar();
  });
  Engine& engine = windowEngine(*loop.session);
  // The page may have changed its size meanwhile (a rotation): the game's stage follows.
  handleWindowEventNow(*loop.session, windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED));
  engine.audio->setSuspended(false);
  loop.restartClockAt(now, engine.clock);
  drawWindow(*loop.session);
  settleBrowserBack(loop);
}

// The watched round's frames due by now, at its speed; Escape, Back or its end (after a
// while on its last frame) leave it.
void stepWatching(BrowserLoop& loop, double now) {
  WatchedRound& watched = loop.watched;
  ReplayView& view = *watched.view;
  SDL_Event e;
  while (SDL_PollEvent(&e)) view.handle(e);
  auto due = static_cast<std::int64_t>((now - watched.start) * kFramesPerSecond / 1000.0);
  if (due - watched.ticks > kMaxCatchUpFrames) {
    watched.restartClockAt(now);
    due = watched.ticks + 1;
  }
  bool ran = false;
  for (; watched.ticks < due && !view.leaving(); ++watched.ticks) {
    view.step();
    if (view.over()) ++watched.ticksOver;
    ran = true;
  }
  if (view.leaving() || watched.ticksOver >= kReplayEndTicks || view.engine().system.exitRequested()) {
    return stopWatching(loop, now);
  }
  showReplayBar(watched);
  if (!ran) return;
  view.draw();
  SDL_RenderPresent(windowRenderer(*loop.session));
}

// Called at the browser's display rate. Runs every frame that is due (30 a second) and
// draws the last one, so a slow display costs pictures, never game time.
void onAnimationFrame(void* arg) {
  auto& loop = *static_cast<BrowserLoop*>(arg);
  Engine& engine = windowEngine(*loop.session);
  if (engine.system.exitRequested()) {
    emscripten_cancel_main_loop();
    EM_ASM({
      if (Module.onGameExit) Module.onGameExit();
    });
    return;
  }
  const double now = emscripten_get_now();
  if (!loop.replayAsked.empty()) startWatching(loop, now);
  if (loop.watched.view) return stepWatching(loop, now);
  if (pollWhileSuspended(*loop.session)) {
    loop.restartClockAt(now, engine.clock);
    return;
  }
  auto due = static_cast<std::int64_t>((now - loop.start) * kFramesPerSecond / 1000.0);
  if (due - engine.clock.frame() > kMaxCatchUpFrames) {
    loop.restartClockAt(now, engine.clock);
    due = engine.clock.frame() + 1;
  }
  bool ran = false;
  while (engine.clock.frame() < due && !engine.system.exitRequested()) {
    runWindowFrame(*loop.session);
    ++loop.framesRun;
    ran = true;
  }
  if (!ran) return;
  if (!engine.system.exitRequested()) {
    drawWindow(*loop.session);
    ++loop.framesDrawn;
  }
  settleBrowserBack(loop);
}

// A hidden page gets no animation frames, so its going and coming back are handed to the
// game at once: the sounds stop and the clock stands still until it is shown again.
EM_BOOL onVisibilityChange(int, const EmscriptenVisibilityChangeEvent* event, void* arg) {
  auto& loop = *static_cast<BrowserLoop*>(arg);
  if (loop.watched.view) {
    // The game stands still behind a watched round anyway; the round waits for the page.
    if (event->hidden) EM_ASM({ Module.pauseAudio(); });
    if (!event->hidden) EM_ASM({ Module.resumeAudio(); });
    if (!event->hidden) loop.watched.restartClockAt(emscripten_get_now());
    return EM_FALSE;
  }
  handleWindowEventNow(*loop.session, windowEvent(event->hidden ? SDL_WINDOWEVENT_HIDDEN : SDL_WINDOWEVENT_SHOWN));
  if (event->hidden) {
    EM_ASM({ Module.pauseAudio(); });
  } else {
    EM_ASM({ Module.resumeAudio(); });
    loop.restartClockAt(emscripten_get_now(), windowEngine(*loop.session).clock);
  }
  return EM_FALSE;
}

// A back key nobody took: on a phone the system would take it (and leave the game). In a
// page the browser's Back does that, so it goes on to the page before; Escape does nothing.
void onUnhandledBack(BrowserLoop& loop) {
  if (!loop.browserBackPending) return;
  loop.browserBackPending = false;
  EM_ASM({ history.back(); });
}

}  // namespace

// The page's window on the game, as the headless driver's --dump writes it (for tests and
// for a look from the browser's console: Module.dump()).
// While a round is watched, the dump is the watched game's, with how it is watched.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tunnelGunnerDump() {
  static std::string json;
  if (!theLoop) {
    json = "{}";
  } else if (ReplayView* view = theLoop->watched.view.get()) {
    json = dumpJson(view->engine());
    StateDump watching;
    watching.set("speed", view->keys().speed);
    watching.set("paused", view->keys().paused);
    watching.set("over", view->over());
    watching.set("outcome", view->outcome().value_or(""));
    std::string fields;
    for (const auto& [name, value] : watching.values()) {
      fields += (fields.empty() ? "" : ", ") + StateDump::quote(name) + ": " + value;
    }
    json.insert(json.size() - 1, ", \"replay\": {" + fields + "}");
  } else {
    json = dumpJson(windowEngine(*theLoop->session));
  }
  return json.c_str();
}

// The page's buttons over a watched round: pause, the speeds and back, as its keys do
// (0 to 4, PlaybackControl's order).
extern "C" EMSCRIPTEN_KEEPALIVE void tunnelGunnerReplayControl(int control) {
  if (!theLoop || !theLoop->watched.view || control < 0 || control > int(PlaybackControl::Leave)) return;
  theLoop->watched.view->apply(static_cast<PlaybackControl>(control));
}

// Frames run and frames drawn since the start: the page's measures of its speed.
extern "C" EMSCRIPTEN_KEEPALIVE double tunnelGunnerFramesRun() { return theLoop ? theLoop->framesRun : 0; }
extern "C" EMSCRIPTEN_KEEPALIVE double tunnelGunnerFramesDrawn() { return theLoop ? theLoop->framesDrawn : 0; }

// The browser's Back (Android's back gesture) was pressed: the game's back key, pressed and
// let go, read by the next frame.
extern "C" EMSCRIPTEN_KEEPALIVE void tunnelGunnerBrowserBack() {
  if (!theLoop) return;
  theLoop->browserBackPending = true;
  for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = SDLK_AC_BACK;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    SDL_PushEvent(&e);
  }
}

void useBrowserStorage(Engine& engine) {
  // When the browser refuses its storage (private windows), the page leaves the folder
  // read-only, so the save store says it cannot save and plays on from memory.
  if (EM_ASM_INT({ return Module.saveRefused ? 0 : 1; }) != 0) {
    sqlite3_auto_extension(reinterpret_cast<AutoExtension>(&watchCommits));
  }
  engine.system.setDocumentsFolder(kSaveFolder);
}

void runInBrowser(WindowSession* session, const LaunchOptions& options, const Boot& boot) {
  auto* loop = new BrowserLoop{session, options, boot, emscripten_get_now()};  // lives as long as the page
  theLoop = loop;
  Engine& engine = windowEngine(*session);
  engine.input.onUnhandledBack = [loop] { onUnhandledBack(*loop); };
  engine.system.watchReplay = [loop](const std::string& file) { loop->replayAsked = file; };
  emscripten_set_visibilitychange_callback(loop, EM_FALSE, onVisibilityChange);
  EM_ASM({
    if (Module.onGameStarted) Module.onGameStarted();
  });
  emscripten_set_main_loop_arg(onAnimationFrame, loop, 0, 1);
  __builtin_unreachable();
}

}  // namespace eng
