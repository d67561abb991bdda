#pragma once
#include <memory>

#include "engine/engine.h"

namespace game {

class App;

// The guided first-run scene `Tour`: the Easy stage with its own profile and
// start switches, most of it hidden at first, and the guide laid over it.
std::unique_ptr<eng::SceneModule> makeTour(eng::Scene& scene, App& app);

}  // namespace game
