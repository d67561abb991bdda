/*
 * Adds a key listener on construction and removes it by its handle on destruction, so the captured
 * `this` is not called afterwards.
 */
#include "app/back_key.h"

namespace game {

backKeyHandler::backKeyHandler(eng::Engine& engine, std::function<void()> onBack)
    : engine_(engine), onBack_(std::move(onBack)) {
  handle_ = engine_.input.addKeyListener([this](const eng::KeyEvent& e) {
    if (!active_) return false;
    if (e.name == "back" && e.phase == eng::KeyPhase::Up && onBack_) onBack_();
    return true;
  });
}

backKeyHandler::~backKeyHandler() { engine_.input.removeKeyListener(handle_); }

}  // namespace game
