#pragma once
#include <memory>

#include "engine/engine.h"

namespace game {

class App;

// The scene `credits`: one still screen naming the game's maker and where
// its pictures, music, sounds and font come from. Only the back key leads
// out, to a freshly built menu.
std::unique_ptr<eng::SceneModule> makeCredits(eng::Scene& scene, App& app);

}  // namespace game
