#pragma once
#include <memory>

#include "engine/engine.h"

namespace game {

class App;

// The scene `credits`: one still screen with who made the game and how, the
// font and the libraries it stands on, its licence and the controls. The
// back key and an on-screen back button lead out, to a freshly built menu.
std::unique_ptr<eng::SceneModule> makeCredits(eng::Scene& scene, App& app);

}  // namespace game
