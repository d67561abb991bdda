#pragma once
#include <functional>
#include <string>

#include "engine/engine.h"

namespace game {

// The local provider's leaderboards view, drawn in the game's own style over
// the LeaderBoard scene: for Easy and Hard the ten best times (lowest first)
// with the date each was set and the player's alias, the latest round in
// gold, "No round won yet" on an empty board, and an on-screen back button.
eng::Obj drawBoardView(eng::Scene& scene, eng::ScoreStore& scores, std::function<void()> back);

// A round's time in seconds as the board shows it: "m:ss".
std::string boardTime(long long seconds);
// A wall-clock second as the board's date, in UTC: "24 Dec 2026".
std::string boardDate(long long second);

}  // namespace game
