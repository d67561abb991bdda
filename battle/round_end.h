#pragma once
#include <optional>
#include <string>

#include "engine/display.h"

namespace game::battle {

class Level;

// The result screen's objects, built hidden when the level is fully shown.
struct RoundEnd {
  eng::Obj letterboxTop, letterboxBottom, winPanel, finalTimeText, bestTimeText, failPanel, nextButton, reloadButton,
      resultMenuButton;
  std::optional<std::string> bestTime, lastTime;  // as read from the save row
  std::string finalTime;
};

void BuildResultObjects(Level& level);  // after the HUD
void ShowBestTime(Level& level);        // once the save row has been read
// Whether the round has been won or lost; a round ends once, and nothing
// after that starts the other sequence or brings play back.
bool RoundEnded(const Level& level);
void WinSequence(Level& level);
void LoseSequence(Level& level);
void RemoveResultObjectsAtHide(Level& level);     // bands, win panel, time texts
void RemoveResultObjectsAtDestroy(Level& level);  // fail panel and the result buttons

}  // namespace game::battle
