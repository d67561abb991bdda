#include <SDL.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "engine.h"
#include "launch.h"
#include "log.h"
#include "renderer.h"

namespace eng {

namespace {

bool haveDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

std::string keyName(SDL_Keycode key) {
  switch (key) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK:
      return "back";
    default:
      break;
  }
  std::string name = SDL_GetKeyName(key);
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// Maps window coordinates to content units, allowing for high-DPI outputs.
class Pointer {
public:
  Pointer(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {}
  Point content(const StageFrame& frame, double wx, double wy) const {
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    return frame.toContent(wx * ow / ww, wy * oh / wh);
  }
  Point fromFinger(const StageFrame& frame, double nx, double ny) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    return content(frame, nx * ww, ny * wh);
  }

private:
  SDL_Window* window_;
  SDL_Renderer* renderer_;
};

void handle(Engine& engine, const Pointer& pointer, SDL_Renderer* sdl, const SDL_Event& e, bool& mouseDown) {
  switch (e.type) {
    case SDL_QUIT:
      engine.system.dispatch(SystemEvent::ApplicationExit);
      engine.system.exit();
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION: {
      if (e.type == SDL_MOUSEMOTION ? e.motion.which == SDL_TOUCH_MOUSEID : e.button.which == SDL_TOUCH_MOUSEID) break;
      if (e.type != SDL_MOUSEMOTION && e.button.button != SDL_BUTTON_LEFT) break;
      if (e.type == SDL_MOUSEMOTION && !mouseDown) break;
      const double wx = e.type == SDL_MOUSEMOTION ? e.motion.x : e.button.x;
      const double wy = e.type == SDL_MOUSEMOTION ? e.motion.y : e.button.y;
      const Point p = pointer.content(engine.stage, wx, wy);
      const TouchPhase phase = e.type == SDL_MOUSEBUTTONDOWN ? TouchPhase::Began
                               : e.type == SDL_MOUSEBUTTONUP ? TouchPhase::Ended
                                                             : TouchPhase::Moved;
      mouseDown = e.type != SDL_MOUSEBUTTONUP && (e.type == SDL_MOUSEBUTTONDOWN || mouseDown);
      engine.input.touch(phase, 0, p.x, p.y);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      const Point p = pointer.fromFinger(engine.stage, e.tfinger.x, e.tfinger.y);
      const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                               : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                        : TouchPhase::Moved;
      // Touch 0 is the mouse; fingers count from 1.
      engine.input.touch(phase, 1 + int(e.tfinger.fingerId & 0xffff), p.x, p.y);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (e.key.repeat) break;
      engine.input.key(keyName(e.key.keysym.sym), e.type == SDL_KEYDOWN ? KeyPhase::Down : KeyPhase::Up);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdl, &w, &h);
        engine.resize(w, h);
      } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
        engine.system.dispatch(SystemEvent::ApplicationSuspend);
      } else if (e.window.event == SDL_WINDOWEVENT_RESTORED) {
        engine.system.dispatch(SystemEvent::ApplicationResume);
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      engine.system.dispatch(SystemEvent::ApplicationSuspend);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      engine.system.dispatch(SystemEvent::ApplicationResume);
      break;
    default:
      break;
  }
}

}  // namespace

int runWindow(const LaunchOptions& o, const Boot& boot) {
  // SDL falls back to its "offscreen" video driver when there is no display,
  // which would leave the player staring at nothing: say so instead.
  if (!haveDisplay()) {
    std::fprintf(stderr,
                 "tunnel-gunner: no display found (DISPLAY is not set).\n"
                 "Run it on a desktop, or under a virtual display:  xvfb-run -a build/tunnel-gunner\n"
                 "or without a window:  build/tunnel-gunner --headless --run-for 10000 --screenshot 5000:shot.png\n");
    return 1;
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "tunnel-gunner: cannot open the display: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_Window* window = SDL_CreateWindow("Tunnel Gunner", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                        o.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    std::fprintf(stderr, "tunnel-gunner: cannot open a window: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_Renderer* sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (!sdl) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!sdl) {
    std::fprintf(stderr, "tunnel-gunner: cannot draw in the window: %s\n", SDL_GetError());
    SDL_DestroyWindow(window);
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
    Engine engine(eo);
    if (o.wallclock) engine.wallClock.makeVirtual(*o.wallclock);
    if (!o.dataDir.empty()) engine.system.setDocumentsFolder(o.dataDir);
    Renderer renderer(sdl, engine.assets);
    Pointer pointer(window, sdl);
    boot(engine, o);
    if (!o.startScene.empty() && !engine.scenes.has(o.startScene)) {
      std::fprintf(stderr, "tunnel-gunner: --start-scene: no scene named '%s'\n", o.startScene.c_str());
      return 2;
    }
    engine.system.dispatch(SystemEvent::ApplicationStart);

    bool mouseDown = false;
    const Uint64 freq = SDL_GetPerformanceFrequency();
    const Uint64 start = SDL_GetPerformanceCounter();
    while (!engine.system.exitRequested()) {
      if (o.runFor && engine.clock.now() >= *o.runFor) break;
      // Pace the virtual clock to wall time: frame n is due at n/30 s.
      const Uint64 due = start + Uint64(double(engine.clock.frame() + 1) * double(freq) / kFramesPerSecond);
      for (Uint64 now = SDL_GetPerformanceCounter(); now < due; now = SDL_GetPerformanceCounter()) {
        const Uint32 ms = Uint32((due - now) * 1000 / freq);
        if (ms > 1) SDL_Delay(ms - 1);
      }
      engine.frame([&] {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(engine, pointer, sdl, e, mouseDown);
      });
      renderer.draw(engine.display.root(), engine.stage, engine.scenes.fadeAlpha());
      SDL_RenderPresent(sdl);
    }
  }
  SDL_DestroyRenderer(sdl);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return status;
}

}  // namespace eng
