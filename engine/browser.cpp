// The browser backend: the window backend's frames driven by the browser's main loop, and the
// save folder kept in the browser's storage. Built only for WebAssembly (see webapp/).
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <sqlite3.h>

#include <string>

#include "engine.h"
#include "launch.h"
#include "window_session.h"

namespace eng {

namespace {

// Mounted on IndexedDB and loaded by webapp/pre.js before the program starts.
constexpr const char* kSaveFolder = "/save";
// Frames that are late run without being drawn until the game is back on the clock; a gap
// longer than this (the whole page stalled) is skipped instead of raced through.
constexpr std::int64_t kMaxCatchUpFrames = 30;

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

struct BrowserLoop {
  WindowSession* session;
  double start = 0;  // ms on the page's clock at which frame 0 was due
  double framesRun = 0, framesDrawn = 0;
  // The browser's Back was handed to the game as the back key and the game has not yet said
  // whether it took it.
  bool browserBackPending = false;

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
extern "C" EMSCRIPTEN_KEEPALIVE const char* tunnelGunnerDump() {
  static std::string json;
  json = theLoop ? dumpJson(windowEngine(*theLoop->session)) : "{}";
  return json.c_str();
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

void runInBrowser(WindowSession* session) {
  auto* loop = new BrowserLoop{session, emscripten_get_now()};  // lives as long as the page
  theLoop = loop;
  windowEngine(*session).input.onUnhandledBack = [loop] { onUnhandledBack(*loop); };
  emscripten_set_visibilitychange_callback(loop, EM_FALSE, onVisibilityChange);
  EM_ASM({
    if (Module.onGameStarted) Module.onGameStarted();
  });
  emscripten_set_main_loop_arg(onAnimationFrame, loop, 0, 1);
  __builtin_unreachable();
}

}  // namespace eng
