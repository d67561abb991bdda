// The browser backend: the window backend's frames driven by the browser's main loop, and the
// save folder kept in the browser's storage. Built only for WebAssembly (see webapp/).
#include <emscripten.h>
#include <sqlite3.h>

#include <string>

#include "engine.h"
#include "launch.h"
#include "window_session.h"

namespace eng {

namespace {

// Mounted on IndexedDB and loaded by webapp/pre.js before the program starts.
constexpr const char* kSaveFolder = "/save";
// After this many late frames (a hidden tab, a long stall) the clock skips ahead instead of
// racing through them.
constexpr std::int64_t kMaxCatchUpFrames = 4;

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
  double framesRun = 0;
};

// Called at the browser's display rate; runs the frames that are due (30 a second).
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
    loop.start = now - double(Clock::frameTime(engine.clock.frame()));
    return;
  }
  auto due = static_cast<std::int64_t>((now - loop.start) * kFramesPerSecond / 1000.0);
  if (due - engine.clock.frame() > kMaxCatchUpFrames) {
    loop.start = now - double(Clock::frameTime(engine.clock.frame()));
    due = engine.clock.frame() + 1;
  }
  while (engine.clock.frame() < due && !engine.system.exitRequested()) {
    stepWindow(*loop.session);
    ++loop.framesRun;
  }
}

BrowserLoop* theLoop = nullptr;

}  // namespace

// The page's window on the game, as the headless driver's --dump writes it (for tests and
// for a look from the browser's console: Module.dump()).
extern "C" EMSCRIPTEN_KEEPALIVE const char* tunnelGunnerDump() {
  static std::string json;
  json = theLoop ? dumpJson(windowEngine(*theLoop->session)) : "{}";
  return json.c_str();
}

// Frames run since the start: the page's measure of frames per second.
extern "C" EMSCRIPTEN_KEEPALIVE double tunnelGunnerFramesRun() { return theLoop ? theLoop->framesRun : 0; }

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
  EM_ASM({
    if (Module.onGameStarted) Module.onGameStarted();
  });
  emscripten_set_main_loop_arg(onAnimationFrame, loop, 0, 1);
  __builtin_unreachable();
}

}  // namespace eng
