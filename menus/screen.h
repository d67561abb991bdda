#pragma once
#include <string>

#include "engine/engine.h"

namespace game {

// A picture stretched over the whole visible screen, its top-left corner
// at (L, T), whatever the window's shape.
eng::Obj coverScreen(eng::Scene& scene, const std::string& file, eng::DisplayObject* parent = nullptr);

// Embossed white text in the game's font, at (0, 0) of its parent.
eng::Obj whiteText(eng::Scene& scene, const std::string& text, double size, eng::DisplayObject* parent = nullptr);

}  // namespace game
