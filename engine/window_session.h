#pragma once
#include "launch.h"

union SDL_Event;
struct SDL_Renderer;

namespace eng {

class Engine;

// The window backend's game: its window, renderer and engine. The desktop loop and the
// browser's main loop both advance it one frame at a time.
class WindowSession;
// A frame step in two halves: the game's frame, and drawing what it left (the browser runs late
// frames to catch up and draws only the last).
void runWindowFrame(WindowSession& session);
void drawWindow(WindowSession& session);
Engine& windowEngine(WindowSession& session);
SDL_Renderer* windowRenderer(WindowSession& session);
// While the window is away (minimised, without focus) only its events are handled, so the
// game stands still; returns whether it is still away.
bool pollWhileSuspended(WindowSession& session);
// An event that cannot wait for the next frame: a hidden page gets no frames, so its
// suspend is handed over at once.
void handleWindowEventNow(WindowSession& session, const SDL_Event& e);

// The browser backend (built only for WebAssembly): keeps the save folder in the browser's
// storage, and hands the frames to the browser's main loop.
void useBrowserStorage(Engine& engine);
// The session lives as long as the page. A replay that the game asks to watch
// plays in the page over it, booted as `boot` boots the game.
[[noreturn]] void runInBrowser(WindowSession* session, const LaunchOptions& options, const Boot& boot);

}  // namespace eng
