#include "app/boot.h"

namespace game {

void boot(eng::Engine& engine, const eng::LaunchOptions& options) {
  (void)engine;
  (void)options;
}

}  // namespace game
