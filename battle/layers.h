#pragma once
#include "engine/display.h"

namespace game::battle {

class Level;

// The level's drawing layers above the scene's own back layer, bottom to
// top: the stage, the monsters, the controls (slider, knob, fire button,
// aim markers), then what the level makes when it is shown (the HUD, the
// story panels), and last the panels that report the round's end or ask for
// the player's decision: the result screen, the pause menu and the quit
// prompt. So no monster walks over a panel's words or a button, and no story
// panel covers a button.
struct Layers {
  eng::Obj monsters, controls, top;
  // The scale of the round-end story panels beside the result panel.
  double resultPanelScale = 1;
};

void buildPlayLayers(Level& level);  // at create, once the stage is built
void buildTopLayer(Level& level);    // at show, once every panel is built
void removeLayers(Level& level);     // at destroy, after their objects

}  // namespace game::battle
