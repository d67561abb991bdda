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
  // "back" for Escape, Backspace and the Android back key; while a text
  // field is open Backspace is "backspace", the field's own.
  std::string name;
  KeyPhase phase = KeyPhase::Down;
};

// A text field open on the screen (the player's name): typed text comes to
// it, and it hears the keys before the controls and the key listeners do.
// `key` returns whether the field took the key. The keys that type text
// (letters, digits, signs, "space") are the field's whether it takes them or
// not: pressed, they drive no control while it is open, as its text comes in
// `typed` (let go, they still let go of what they held before).
struct TextField {
  std::function<void(const std::string& utf8)> typed;
  std::function<bool(const KeyEvent&)> key;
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

  // Text fields: the newest one open hears the typing. The backend starts
  // the platform's text input (an on-screen keyboard, an input method) while
  // any is open: `onTyping` hears when that changes.
  int openTextField(TextField field);
  void closeTextField(int handle);
  bool typing() const { return !textFields_.empty(); }
  std::function<void(bool typing)> onTyping;
  // Text the player typed, as the platform reports it; to the open field, if any.
  void type(const std::string& utf8);
  // Offers a key to the open text field first: whether it is the field's
  // (taken by it, or a key that types), so that it goes nowhere else.
  bool textFieldKey(const std::string& name, KeyPhase phase);
  // The keys whose press types a character: one letter, digit or sign, or "space".
  static bool typesText(const std::string& name);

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
  std::vector<std::pair<int, TextField>> textFields_;
  int nextTextField_ = 1;
  bool blocked_ = false;
  std::optional<int> ending_;  // the touch whose last event is being delivered
  bool backHeld_ = false;
  bool backDownDropped_ = false;
  Ms backHeldUntil_ = 0;
};

}  // namespace eng
