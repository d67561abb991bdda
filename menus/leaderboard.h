#pragma once
#include <memory>

#include "engine/engine.h"

namespace game {

class App;

// The scene `LeaderBoard`: a plain title screen that asks the game service
// to open its leaderboards view as soon as it is built. With the local
// provider the game draws that view itself, with a back button beside the
// back key; both lead out to a freshly built menu.
std::unique_ptr<eng::SceneModule> makeLeaderBoard(eng::Scene& scene, App& app);

}  // namespace game
