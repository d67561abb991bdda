#pragma once
#include <functional>
#include <string>

#include "engine/engine.h"

namespace game {

// The player's name for the world board, on one screen over whatever the
// scene shows: a keyboard types it, and a grid of push buttons (letters,
// digits and "-_. " with a delete key) spells it for a finger, the arrows and
// Enter, or a pad's D-pad and A. Typed characters that a board name cannot
// hold are ignored; Backspace deletes one; Enter is OK unless the keys' focus
// is on a button of the grid, which it then presses; Escape (the back key,
// the pad's B) is Close. While the screen is up nothing under it takes a
// touch or a key.
//
// OK hands the name to `done` (1 to 16 characters, the outer spaces
// trimmed); Close hands it "". `done` runs once, from inside the editor's
// own handlers: the owner removes the editor afterwards, not from within.
class NameEditor {
public:
  // `note`: a line above the name ("" for none), as why the name is asked
  // again. `selected`: the name shows selected, and the first key typed or
  // pressed replaces it whole, the first delete clears it (a name the player
  // never chose); otherwise typing goes on from its end.
  NameEditor(eng::Scene& scene, const std::string& name, bool selected, const std::string& note,
             std::function<void(const std::string& name)> done);
  ~NameEditor();  // the screen goes and its text field closes
  NameEditor(const NameEditor&) = delete;
  NameEditor& operator=(const NameEditor&) = delete;

  const std::string& typed() const { return typed_; }

private:
  void add(char c);
  void erase();
  void finish(const std::string& name);
  bool editKey(const eng::KeyEvent& key);
  void show();

  eng::Engine& engine_;  // the scene may be gone before the editor is
  eng::Obj editor_, selection_, shown_;
  std::string typed_;
  bool whole_ = false;  // the name as it opened, selected: the first edit replaces it
  std::function<void(const std::string& name)> done_;
  bool finished_ = false;
  int textField_ = 0;
};

}  // namespace game
