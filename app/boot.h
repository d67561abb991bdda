#pragma once
#include "engine/engine.h"
#include "engine/launch.h"

namespace game {

// Registers every scene of the game and runs the start-up.
void boot(eng::Engine& engine, const eng::LaunchOptions& options);

}  // namespace game
