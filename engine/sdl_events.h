#pragma once
#include <SDL.h>

#include <map>

namespace eng {

class Engine;

// Turns SDL's events into the engine's: the mouse and fingers into touches,
// keys and game controllers into the desktop controls, typed text into text
// events (SDL's text input runs only while the game has a text field open),
// and the window's comings and goings into system events. Any backend built on SDL hands it
// its events one at a time.
//
// Minimised or without the keyboard's focus, the game is suspended as a
// phone suspends an app: the backend stops the frames (and so the clock,
// timers, tweens and physics) and the sounds until it comes back. The window
// may hide and show again within one batch of events (it does while it is
// being made); `settle` after each batch reports only what stayed.
class SdlEvents {
public:
  SdlEvents(Engine& engine, SDL_Window* window, SDL_Renderer* renderer);
  ~SdlEvents();
  SdlEvents(const SdlEvents&) = delete;
  SdlEvents& operator=(const SdlEvents&) = delete;

  void handle(const SDL_Event& e);
  // Suspends or resumes the game if the window went or came back.
  void settle();
  bool suspended() const { return suspended_; }
  void toggleFullscreen();
  // The stage frame follows the window's drawable size.
  void fitStage();

private:
  void mouse(const SDL_Event& e);
  void finger(const SDL_Event& e);
  bool windowKey(const SDL_Event& e);
  void key(const SDL_Event& e);
  void controller(const SDL_Event& e);
  void pad(const char* control, double value);
  void window(const SDL_WindowEvent& e);
  void setState(bool minimised, bool focused);

  Engine& engine_;
  SDL_Window* window_;
  SDL_Renderer* renderer_;
  bool mouseDown_ = false;
  bool wakingClick_ = false;  // the press that asked for the focus is still down
  bool minimised_ = false, focused_ = true;
  bool suspended_ = false;                      // as last reported
  int windowedWidth_ = 0, windowedHeight_ = 0;  // before fullscreen
  std::map<SDL_JoystickID, SDL_GameController*> controllers_;
};

}  // namespace eng
