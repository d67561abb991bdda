#pragma once
#include <memory>

#include "engine/engine.h"
#include "engine/launch.h"

namespace game {

class App;

// The start-up: opens the save store and writes its first row on the first run, shows
// the poster, listens to system events (signing in to the game service on
// Android) and 2000 ms later opens `Tour` or `menu`. With --start-scene it
// opens that scene at once instead.
void startUp(App& app, const eng::LaunchOptions& options);

}  // namespace game
