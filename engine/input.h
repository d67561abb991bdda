#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display.h"

namespace eng {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct TouchEvent {
  TouchPhase phase = TouchPhase::Began;
  int id = 0;           // one id per finger; the mouse is touch 0
  double x = 0, y = 0;  // content units
  double xStart = 0, yStart = 0;
  DisplayObject* target = nullptr;
};

enum class KeyPhase { Down, Up };

struct KeyEvent {
  std::string name;  // "back" for Escape, Backspace and the Android back key
  KeyPhase phase = KeyPhase::Down;
};

// Touches, hit-tested front to back on visible objects (alpha 0 takes none),
// touch focus, push buttons and key listeners.
//
// A touch held on an object that is hidden or removed meanwhile is over for
// that object: at the touch's next event the object gets Cancelled (a push
// button does not act) and the rest of the touch goes nowhere. A scene change
// cancels every touch held in the same way.
class Input {
public:
  explicit Input(Display& display) : display_(display) {}

  // A touch as the platform reports it, in content units.
  void touch(TouchPhase phase, int id, double x, double y);
  // Sends every later event of touch `id` straight to `obj`; null releases it.
  void setFocus(DisplayObject* obj, int id = 0);
  DisplayObject* focus(int id = 0) const;

  using KeyListener = std::function<bool(const KeyEvent&)>;
  int addKeyListener(KeyListener fn);
  void removeKeyListener(int handle);
  // Returns whether a listener handled the key. An unhandled back key going
  // up runs the default action (on the desktop: end the application).
  bool key(const std::string& name, KeyPhase phase);
  std::function<void()> onUnhandledBack;

  // While blocked (a scene transition is running), touches go nowhere.
  void setBlocked(bool blocked) { blocked_ = blocked; }
  // Every touch held now is cancelled: its object gets Cancelled at once and
  // the rest of the touch goes nowhere.
  void cancelHeldTouches();

  // The back key is dropped (reported handled, heard by no listener) while
  // held, and until `until` on the clock: a scene change under way and the
  // first moments of the new scene, so that one press too many does not
  // also act on the scene that comes next.
  void holdBackKey(bool held) { backHeld_ = held; }
  void holdBackKeyUntil(Ms until) { backHeldUntil_ = until; }

private:
  struct Touch {
    double xStart = 0, yStart = 0;
    std::weak_ptr<DisplayObject> focus;
    bool hasFocus = false;
    bool cancelled = false;  // the rest of the touch goes nowhere
  };
  bool deliver(DisplayObject& obj, const TouchEvent& ev);
  void cancel(int id, Touch& t, double x, double y);
  bool hasKeyListener(int handle) const;
  bool button(DisplayObject& obj, const TouchEvent& ev);

  Display& display_;
  std::map<int, Touch> touches_;
  std::vector<std::pair<int, KeyListener>> keyListeners_;
  int nextKeyHandle_ = 1;
  bool blocked_ = false;
  std::optional<int> ending_;  // the touch whose last event is being delivered
  bool backHeld_ = false;
  bool backDownDropped_ = false;
  Ms backHeldUntil_ = 0;
};

}  // namespace eng
