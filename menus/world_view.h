#pragma once
#include <functional>

#include "app/world_board.h"
#include "engine/engine.h"

namespace game {

// The World tab of the leaderboards: for Easy and Hard the world board's ten
// best, then the player's own rank among its neighbours, the player's rows
// in gold, and a play mark on each entry that hands its round's id to
// `watch`. With no pages yet it shows a loading mark, and "World board
// offline" when the board did not answer.
eng::Obj drawWorldView(eng::Scene& scene, const WorldPages* pages, std::function<void()> back,
                       const std::function<void(long long roundId)>& watch);

}  // namespace game
