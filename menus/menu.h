#pragma once
#include <memory>

#include "engine/engine.h"

namespace game {

class App;

// The main menu `menu`: the Easy and Hard buttons, the leaderboard and
// credits buttons and the sound switch, over a landscape whose layers drift
// back and forth while the menu's music loops.
std::unique_ptr<eng::SceneModule> makeMenu(eng::Scene& scene, App& app);

}  // namespace game
