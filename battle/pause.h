#pragma once
#include "battle/level_list.h"
#include "engine/display.h"
#include "engine/input.h"

namespace game::battle {

class Level;

struct PauseMenu {
  eng::Obj pauseButton, pauseMenuPanel, quitPanel;
  List<eng::Obj> pauseMenuButtons, quitPromptButtons;
};

void BuildPauseObjects(Level& level);  // after the result objects
// The level's key handler; reports whether it handled the key.
bool BackKeyHandler(Level& level, const eng::KeyEvent& event);
// Shared with the result buttons.
void ReloadButtonEvent(Level& level);
void MenuButtonEvent(Level& level);
void RemovePauseObjects(Level& level);  // at destroy

}  // namespace game::battle
