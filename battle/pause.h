#pragma once
#include "battle/level_list.h"
#include "engine/display.h"
#include "engine/input.h"

namespace game::battle {

class Level;

// The pause button, the pause menu (Continue, reload, menu) and the quit
// prompt (Close, Done) that the back key opens.
struct PauseMenu {
  eng::Obj pauseButton, pauseMenuPanel, quitPanel;
  List<eng::Obj> pauseMenuButtons, quitPromptButtons;
  bool leavingScene = false;
  bool backKeyArmed = true;
  bool quitPromptShown = false;
  bool keyHandlerActive = true;
};

void buildPauseObjects(Level& level);  // after the result objects
// The level's key handler; reports whether it handled the key.
bool backKeyHandler(Level& level, const eng::KeyEvent& event);

void pauseButtonEvent(Level& level);     // opens the pause menu and pauses the round
void continueButtonEvent(Level& level);  // closes the pause menu and resumes the round
void hidePauseMenu(Level& level);        // at the round end, and the pause lifts
// Shared with the result buttons: leave once, for the reload scene or the menu.
void reloadButtonEvent(Level& level);
void menuButtonEvent(Level& level);
// The result panels' reload and menu (and next): as above on the levels; in
// the tour, reload plays the tour once more and menu leads to the menu.
void resultReloadEvent(Level& level);
void resultMenuEvent(Level& level);
void showQuitPrompt(Level& level);      // opens the quit prompt and pauses the round
void closeButtonEvent(Level& level);    // closes it; resumes unless the round has ended
void doneButtonEvent(Level& level);     // ends the application at once
void removePauseObjects(Level& level);  // at destroy

}  // namespace game::battle
