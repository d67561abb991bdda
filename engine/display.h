#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clock.h"
#include "timers.h"

namespace eng {

class Assets;
class Display;
struct TouchEvent;
struct CollisionEvent;

struct Color {
  unsigned char r = 255, g = 255, b = 255, a = 255;
};

struct Size {
  double w = 0, h = 0;
};

struct Point {
  double x = 0, y = 0;
};

enum class ObjectKind { Group, Image, Text, Sprite, Button, Rect };

// What a control on the stage is to the keyboard and the game controller,
// which drive it through the same touches as a finger: a slider that the
// direction keys hold and sweep sideways, a button that a key holds down for
// as long as it is held, and a button that a key taps. The game says which
// of its objects play these parts.
enum class ControlRole { None, Slider, HoldButton, TapButton };

// Which edges of the screen an object is placed from, so that it keeps its
// place at the new edges when the window changes shape: its x from the left
// or the right edge, its y from the top or the bottom, or its size spanning
// the whole screen. Objects placed from the centre stay where they are.
// Cover: a far backdrop that grows about its place, at its own shape, until
// it covers the whole screen (never below its natural size).
enum class EdgeX { Centre, Left, Right, Span, Cover };
enum class EdgeY { Centre, Top, Bottom, Span };

// A named run of frames of a sprite sheet. Frames count from 1.
// loopCount 0 loops forever; n plays the run n times and rests on its last frame.
struct SpriteSequence {
  std::string name;
  int start = 1;
  int count = 1;
  Ms time = 1000;
  int loopCount = 0;
};

// An image cut into equal frames, left to right, then top to bottom. The
// frame size is in content units; the file holds `density` pixels a unit.
struct SpriteSheet {
  std::string file;
  int frameWidth = 0;
  int frameHeight = 0;
  int frameCount = 0;
  int density = 1;
};

// Everything drawn on the stage: groups, images, text, sprites, push buttons
// and plain rectangles. Positions are the centre, in content units of the
// parent; rotation is in degrees clockwise; a negative xScale mirrors the
// object about its centre. Removed objects stay valid as handles: they are
// detached, drawn nowhere, take no touches and lose their physics body.
class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
public:
  DisplayObject(Display& display, ObjectKind kind, OwnerId owner) : kind(kind), owner(owner), display_(&display) {}
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;

  const ObjectKind kind;
  const OwnerId owner;
  std::string name;
  std::string tag;  // collision tag

  double x = 0, y = 0;
  double xScale = 1, yScale = 1;
  double rotation = 0;
  double alpha = 1;
  double width = 0, height = 0;  // unscaled size in content units

  // Touch handler; returns true when it handled the touch.
  std::function<bool(const TouchEvent&)> onTouch;
  // Collision handler of the object's physics body.
  std::function<void(const CollisionEvent&)> onCollision;

  // Image and button art; a button shows `pressedImage` while held.
  std::string image;
  std::string pressedImage;
  std::function<void()> onRelease;  // push buttons act when a touch ends on them
  bool pressed = false;
  bool focused = false;          // the keyboard's focus is on this button: drawn outlined
  bool focusFirst = false;       // the focus starts here when this button shows (the safe choice of a panel)
  bool pauseKeyPresses = false;  // the pause key presses this button while it shows (closes the menu it opened)
  // A screen or a prompt over the others: while it shows, the touches, the
  // keys' focus and the controls reach only it, its children and what lies in
  // front of it; what lies behind it is out of reach, wherever a touch lands.
  bool modal = false;

  ControlRole control = ControlRole::None;
  double slideSpeed = 0;  // a slider: the units a held direction key sweeps it a second
  EdgeX edgeX = EdgeX::Centre;
  EdgeY edgeY = EdgeY::Centre;

  // Text.
  std::string text;
  std::string font;
  double fontSize = 0;
  Color color;
  bool embossed = false;

  // Rectangles.
  Color fill;

  // Groups.
  const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }
  DisplayObject* parent() const { return parent_; }

  bool removed() const { return removed_; }
  void removeSelf();
  void toFront();

  // Sprites.
  SpriteSheet sheet;
  std::vector<SpriteSequence> sequences;
  void play();
  void pause();
  void setSequence(const std::string& sequenceName);  // rests on its first frame
  int frame() const;                                  // current frame, from 1
  bool isPlaying() const;
  const std::string& sequence() const { return sequence_; }

  // Physics link, kept by the physics world.
  int bodySlot = -1;

private:
  friend class Display;
  const SpriteSequence* currentSequence() const;
  Ms spriteElapsed() const;

  Display* display_;
  DisplayObject* parent_ = nullptr;
  std::vector<std::shared_ptr<DisplayObject>> children_;
  bool removed_ = false;
  std::string sequence_;
  bool playing_ = false;
  Ms playStart_ = 0;
  Ms pausedElapsed_ = 0;
};

using Obj = std::shared_ptr<DisplayObject>;

// A transform from an object's local space to content space.
struct Transform {
  double a = 1, b = 0, c = 0, d = 1;  // columns (a,b) and (c,d)
  double tx = 0, ty = 0;
  double alpha = 1;
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
};

// The display list. Each scene has a layer of its own beneath everything;
// every other object is drawn above the layers in the order of its creation,
// within its parent group.
class Display {
public:
  Display(const Clock& clock, Assets& assets);
  ~Display();

  const Clock& clock() const { return clock_; }
  Assets& assets() { return assets_; }

  DisplayObject& root() { return *root_; }
  DisplayObject& layers() { return *layers_; }

  Obj newGroup(OwnerId owner, DisplayObject* parent = nullptr);
  // Natural size when `size` is empty.
  Obj newImage(OwnerId owner, const std::string& file, std::optional<Size> size = {}, DisplayObject* parent = nullptr);
  Obj newText(OwnerId owner, const std::string& text, const std::string& font, double fontSize, Color color,
              bool embossed = true, DisplayObject* parent = nullptr);
  Obj newSprite(OwnerId owner, const SpriteSheet& sheet, std::vector<SpriteSequence> sequences,
                DisplayObject* parent = nullptr);
  Obj newButton(OwnerId owner, const std::string& normal, const std::string& pressed, Size size,
                std::function<void()> onRelease, DisplayObject* parent = nullptr);
  Obj newRect(OwnerId owner, Size size, Color fill, DisplayObject* parent = nullptr);

  void insert(DisplayObject& parent, Obj child);  // moves a child to the top of parent
  void remove(DisplayObject& obj);
  void removeOwner(OwnerId owner);  // removes every object the owner still has

  // Changing a text object's string also changes its size.
  void setText(DisplayObject& obj, const std::string& text);

  // An object's own transform, from its space to its parent's.
  static Transform localTransform(const DisplayObject& obj);
  // The world transform of an object whose own transform is `local` and whose
  // parent's world transform is `parent`. A walk down the tree that carries
  // the parent's transform gets exactly the numbers worldTransform gets.
  static Transform compose(const Transform& parent, const Transform& local);
  static Transform worldTransform(const DisplayObject& obj);
  static bool visible(const DisplayObject& obj);  // alpha > 0 along the parent chain
  static bool contains(const DisplayObject& obj, Point content);

  // Every live object, front to back (the order touches are tested in).
  std::vector<DisplayObject*> frontToBack();
  // The same, down to the frontmost shown modal object (its children
  // included): what touches, the keys' focus and the controls reach.
  std::vector<DisplayObject*> withinReach();
  // Calls fn for every live object that the owner made.
  void forEachOwned(OwnerId owner, const std::function<void(DisplayObject&)>& fn);

private:
  Obj make(ObjectKind kind, OwnerId owner, DisplayObject* parent);
  void detach(DisplayObject& obj);

  const Clock& clock_;
  Assets& assets_;
  Obj root_;    // holds the layers first, then everything else
  Obj layers_;  // the scenes' own layers
  std::vector<std::weak_ptr<DisplayObject>> all_;
};

}  // namespace eng
