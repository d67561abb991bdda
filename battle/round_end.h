#pragma once
#include <optional>
#include <string>

#include "battle/round.h"
#include "engine/display.h"

namespace game::battle {

class Level;

// The result screen's objects, built hidden when the level is fully shown.
struct RoundEnd {
  eng::Obj letterboxTop, letterboxBottom, winPanel, finalTimeText, bestTimeText, newBestText, failPanel, nextButton,
      reloadButton, resultMenuButton;
  bool newBest = false;                           // the win beat the best time stored before it
  std::optional<std::string> bestTime, lastTime;  // as read from the save row
  std::string finalTime;
};

void buildResultObjects(Level& level);  // after the HUD
void showBestTime(Level& level);        // once the save row has been read
// Ends the round with that outcome, once: play and its sounds stop, the
// round's timers end, the monsters are parked, the pause menu and the story
// panels go, a win is stored, and the result screen comes. A round that has
// ended already, or an outcome of Playing, changes nothing.
void endRound(Level& level, Outcome outcome);
void removeResultObjectsAtHide(Level& level);     // bands, win panel, time texts
void removeResultObjectsAtDestroy(Level& level);  // fail panel and the result buttons

}  // namespace game::battle
