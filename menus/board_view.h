#pragma once
#include <functional>
#include <string>

#include "engine/engine.h"

namespace game {

// The local provider's leaderboards view, drawn in the game's own style over
// the LeaderBoard scene: for Easy and Hard the ten best times (lowest first)
// with the date each was set and the player's alias, the latest round in
// gold, "No round won yet" on an empty board, and an on-screen back button.
// An entry whose round's replay was kept has a play mark beside it: `replayOf`
// names the file for a board's entry ("" for none), and a tap on the mark
// hands it to `watch`.
struct BoardReplays {
  std::function<std::string(const std::string& board, long long entryId)> replayOf;
  std::function<void(const std::string& file)> watch;
};
eng::Obj drawBoardView(eng::Scene& scene, eng::ScoreStore& scores, std::function<void()> back,
                       const BoardReplays& replays = {});

// A player's alias as the board shows it: control characters and bytes that
// are not UTF-8 left out, a "?" for each character `drawable` says the font
// lacks, at most `longest` characters (the local board's column holds ten).
std::string boardAlias(const std::string& alias, const std::function<bool(char32_t)>& drawable,
                       std::size_t longest = 10);
// A round's time in seconds as the board shows it: "m:ss".
std::string boardTime(long long seconds);
// A wall-clock second as the board's date, in UTC: "24 Dec 2026".
std::string boardDate(long long second);

}  // namespace game
