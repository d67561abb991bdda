#pragma once
#include <memory>

#include "engine/engine.h"

namespace game {

class App;

// The loading screens between scenes: `LoadingPageOne` (to level1),
// `LoadingPageTwo` (to level2) and `MenuPerge` (to menu). Each shows the
// poster with "Loading.." for 2000 ms, purging every other scene, and
// swallows every key meanwhile.
std::unique_ptr<eng::SceneModule> makeTransit(eng::Scene& scene, App& app);

}  // namespace game
