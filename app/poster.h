#pragma once
#include "engine/engine.h"

namespace game {

// "poster.png" stretched over the whole visible screen, top-left at (L, T).
eng::Obj showPoster(eng::Engine& engine, eng::OwnerId owner);

}  // namespace game
