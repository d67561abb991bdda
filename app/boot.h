#pragma once
#include <memory>

#include "app/app.h"
#include "engine/engine.h"
#include "engine/launch.h"

namespace game {

// Registers every scene of the game with the engine.
void registerScenes(eng::Engine& engine, const std::shared_ptr<App>& app);

// Registers the scenes and runs the start-up (not for an unknown
// --start-scene, which the caller refuses).
void boot(eng::Engine& engine, const eng::LaunchOptions& options);

}  // namespace game
