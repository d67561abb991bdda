#pragma once
#include <string>

#include "engine/launch.h"

namespace game {

class App;

// Every round of a level is recorded. Its replay goes to the run's --record
// file, or else to "last-round.replay" in the save folder; a won round's
// replay is kept beside its leaderboard entry too.
void recordRounds(App& app, const eng::LaunchOptions& options);

// The replay kept with a leaderboard entry, whether or not it exists.
std::string entryReplayFile(const std::string& saveFolder, const std::string& board, long long entryId);

}  // namespace game
