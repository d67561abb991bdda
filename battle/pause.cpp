#include "battle/pause.h"

#include "battle/level.h"

namespace game::battle {

void BuildPauseObjects(Level&) {}
bool BackKeyHandler(Level& lv, const eng::KeyEvent&) { return lv.keyHandlerActive; }
void ReloadButtonEvent(Level&) {}
void MenuButtonEvent(Level&) {}
void RemovePauseObjects(Level&) {}

}  // namespace game::battle
