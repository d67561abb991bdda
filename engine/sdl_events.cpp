#include "sdl_events.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "engine.h"
#include "launch.h"

namespace eng {

namespace {

// While a text field is open Backspace deletes in it; otherwise it is the back key.
std::string keyName(SDL_Keycode key, bool typing) {
  switch (key) {
    case SDLK_BACKSPACE:
      return typing ? "backspace" : "back";
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return "back";
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return "enter";
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return "ctrl";
    default:
      break;
  }
  std::string name = SDL_GetKeyName(key);
  for (char& c : name) c = c == ' ' ? '_' : char(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

const char* buttonName(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return "a";
    case SDL_CONTROLLER_BUTTON_B:
      return "b";
    case SDL_CONTROLLER_BUTTON_START:
      return "start";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return "dpleft";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return "dpright";
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return "dpup";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return "dpdown";
    default:
      return nullptr;
  }
}

}  // namespace

SdlEvents::SdlEvents(Engine& engine, SDL_Window* window, SDL_Renderer* renderer)
    : engine_(engine), window_(window), renderer_(renderer) {
  // SDL starts with text input on; the game takes text only while a field is
  // open, so that a phone shows its keyboard only then.
  SDL_StopTextInput();
  engine_.input.onTyping = [](bool typing) {
    if (typing) {
      SDL_StartTextInput();
    } else {
      SDL_StopTextInput();
    }
  };
  if (engine_.input.typing()) SDL_StartTextInput();
}

SdlEvents::~SdlEvents() {
  engine_.input.onTyping = nullptr;
  SDL_StopTextInput();
  for (auto& [id, pad] : controllers_) SDL_GameControllerClose(pad);
}

void SdlEvents::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      engine_.system.dispatch(SystemEvent::ApplicationExit);
      engine_.system.exit();
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
      mouse(e);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      finger(e);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      key(e);
      break;
    case SDL_TEXTINPUT:
      // Text comes only while a field is open; one that closed meanwhile gets none.
      if (engine_.input.typing() && e.text.text[0] != '\0') engine_.feed({.isText = true, .text = e.text.text});
      break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
      controller(e);
      break;
    case SDL_WINDOWEVENT:
      window(e.window);
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      setState(true, focused_);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      setState(false, focused_);
      break;
    default:
      break;
  }
}

// Window coordinates to content units, allowing for high-DPI outputs.
void SdlEvents::mouse(const SDL_Event& e) {
  const bool motion = e.type == SDL_MOUSEMOTION;
  if ((motion ? e.motion.which : e.button.which) == SDL_TOUCH_MOUSEID) return;
  if (!motion && e.button.button != SDL_BUTTON_LEFT) return;
  if (motion && !mouseDown_) return;
  if (!motion && wakingClick_) {
    // The click that took the focus back ends here, pressing nothing.
    wakingClick_ = e.type == SDL_MOUSEBUTTONDOWN;
    return;
  }
  if (e.type == SDL_MOUSEBUTTONDOWN && !focused_) {
    // A click on a window that lost the focus takes it back (with no window
    // manager to give it, a window left behind another would stay
    // suspended), and only that.
    SDL_RaiseWindow(window_);
    SDL_SetWindowInputFocus(window_);
    wakingClick_ = true;
    return;
  }
  int ww = 1, wh = 1, ow = 1, oh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  const double wx = motion ? e.motion.x : e.button.x, wy = motion ? e.motion.y : e.button.y;
  const Point p = engine_.stage.toContent(wx * ow / ww, wy * oh / wh);
  const TouchPhase phase = e.type == SDL_MOUSEBUTTONDOWN ? TouchPhase::Began
                           : e.type == SDL_MOUSEBUTTONUP ? TouchPhase::Ended
                                                         : TouchPhase::Moved;
  mouseDown_ = e.type == SDL_MOUSEBUTTONDOWN || (motion && mouseDown_);
  engine_.feed({.touchPhase = phase, .touchId = 0, .x = p.x, .y = p.y});
}

void SdlEvents::finger(const SDL_Event& e) {
  int ow = 1, oh = 1;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  const Point p = engine_.stage.toContent(e.tfinger.x * ow, e.tfinger.y * oh);
  const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                           : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                    : TouchPhase::Moved;
  // Touch 0 is the mouse; fingers count from 1, up to the 255 that an input
  // line (and so a replay) can name.
  engine_.feed({.touchPhase = phase, .touchId = 1 + int(std::uint64_t(e.tfinger.fingerId) % 255), .x = p.x, .y = p.y});
}

// F11 and Alt+Enter belong to the window, not to the game.
bool SdlEvents::windowKey(const SDL_Event& e) {
  const SDL_Keycode sym = e.key.keysym.sym;
  const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
  if (sym != SDLK_F11 && !(alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER))) return false;
  if (e.type == SDL_KEYDOWN && !e.key.repeat) toggleFullscreen();
  return true;
}

void SdlEvents::key(const SDL_Event& e) {
  const bool typing = engine_.input.typing();
  // Backspace held in a text field deletes on, as a held key types on.
  const bool deleting = typing && e.key.keysym.sym == SDLK_BACKSPACE && e.type == SDL_KEYDOWN;
  if (windowKey(e) || (e.key.repeat && !deleting)) return;
  // Shift+Tab walks the focus backwards: a key of its own for the game.
  const bool shiftTab = e.key.keysym.sym == SDLK_TAB && (e.key.keysym.mod & KMOD_SHIFT) != 0;
  engine_.feed({.isKey = true,
                .key = shiftTab ? std::string("shift_tab") : keyName(e.key.keysym.sym, typing),
                .keyPhase = e.type == SDL_KEYDOWN ? KeyPhase::Down : KeyPhase::Up});
}

void SdlEvents::controller(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
        controllers_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = controllers_.find(e.cdevice.which); it != controllers_.end()) {
        SDL_GameControllerClose(it->second);
        controllers_.erase(it);
      }
      // The knob stays where it was and the fire button is let go.
      engine_.feed({.isRelease = true});
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (const char* name = buttonName(e.cbutton.button)) {
        pad(name, e.type == SDL_CONTROLLERBUTTONDOWN ? 1 : 0);
      }
      break;
    case SDL_CONTROLLERAXISMOTION:
      // -32768 would be a hair past -1, which no input line holds.
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) pad("leftx", std::max(-1.0, e.caxis.value / 32767.0));
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        pad("righttrigger", std::max(0.0, e.caxis.value / 32767.0));
      }
      break;
    default:
      break;
  }
}

void SdlEvents::window(const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      fitStage();
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      setState(true, focused_);
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
      setState(false, focused_);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // Keys held as the keyboard goes elsewhere would never come up here.
      engine_.feed({.isRelease = true});
      setState(minimised_, false);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      setState(minimised_, true);
      break;
    default:
      break;
  }
}

void SdlEvents::setState(bool minimised, bool focused) {
  minimised_ = minimised;
  focused_ = focused;
}

void SdlEvents::settle() {
  const bool away = minimised_ || !focused_;
  if (away == suspended_) return;
  suspended_ = away;
  engine_.audio->setSuspended(away);
  engine_.system.dispatch(away ? SystemEvent::ApplicationSuspend : SystemEvent::ApplicationResume);
}

// Back from fullscreen the window takes its earlier size again itself, as
// not every X server without a window manager restores it.
void SdlEvents::toggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (!full) SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (full && windowedWidth_ > 0) SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
  fitStage();
}

void SdlEvents::fitStage() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  if (w != engine_.stage.pixelWidth || h != engine_.stage.pixelHeight) {
    engine_.feed({.isResize = true, .x = double(w), .y = double(h)});
  }
}

void SdlEvents::pad(const char* control, double value) {
  engine_.feed({.isPad = true, .padValue = value, .key = control});
}

}  // namespace eng
