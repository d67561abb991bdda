#pragma once
#include <functional>
#include <string>

#include "engine/engine.h"

namespace game {

// The player's name for the world board, on one screen of push buttons: a
// grid of letters, digits and "-_. " with a delete key, so a finger, the
// arrows and Enter, or a pad's D-pad and A all spell it. OK hands the name
// to `done` (1 to 16 characters, the outer spaces trimmed); Close leaves the
// name as it was (`done` gets "").
eng::Obj drawNameEditor(eng::Scene& scene, const std::string& name,
                        const std::function<void(const std::string& name)>& done);

}  // namespace game
