#include "battle/round_end.h"

#include "battle/level.h"

namespace game::battle {

void BuildResultObjects(Level&) {}
void ShowBestTime(Level&) {}
void WinSequence(Level&) {}
void LoseSequence(Level&) {}
void RemoveResultObjectsAtHide(Level&) {}
void RemoveResultObjectsAtDestroy(Level&) {}

}  // namespace game::battle
