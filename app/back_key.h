#pragma once
#include <functional>

#include "engine/engine.h"

namespace game {

// A scene's key handler, installed when its module loads. While active it
// reports every key as handled and runs `onBack` when the back key comes up;
// the scene clears it when it hides, after which it leaves every key alone.
class backKeyHandler {
public:
  backKeyHandler(eng::Engine& engine, std::function<void()> onBack);
  ~backKeyHandler();
  backKeyHandler(const backKeyHandler&) = delete;
  backKeyHandler& operator=(const backKeyHandler&) = delete;

  bool active() const { return active_; }
  void deactivate() { active_ = false; }

private:
  eng::Engine& engine_;
  std::function<void()> onBack_;
  bool active_ = true;
  int handle_ = 0;
};

}  // namespace game
