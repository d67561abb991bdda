#pragma once
#include "engine/audio.h"
#include "engine/display.h"

namespace game::battle {

class Level;

// A scene that runs the battle stage with differences of its own (the guided
// tour): it is told at the level's steps and can replace a few pieces.
class LevelVariant {
public:
  virtual ~LevelVariant() = default;
  // The sprite built where the kill spark would be; it takes the spark's part.
  virtual eng::Obj buildKillSprite(Level& level) = 0;
  virtual void created(Level&) {}
  // In place of the story panels, right after the quit prompt.
  virtual void buildPanels(Level&) {}
  virtual void shown(Level&) {}
  virtual void destroyed(Level&) {}
  // The round was won or lost; the result screen is about to come.
  virtual void roundEnded(Level&) {}
  // The panel the round end pops in place of the story panel of that number.
  virtual eng::Obj roundEndPanel(int number) = 0;
  // The variant's own sound for a key, or nothing.
  virtual eng::SoundId sound(const char* key) = 0;
  // The guide's hooks in the two controls.
  // A move of the aim knob: after the shots are held, and again after the
  // gunshot sound has stopped.
  virtual void aimMoved(Level&) {}
  virtual void aimMovedAfterGunLoop(Level&) {}
  virtual void firePressed(Level&) {}  // on a press that acts, before `firing` is set
};

}  // namespace game::battle
