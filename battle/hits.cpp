#include "battle/hits.h"

#include "battle/level.h"

namespace game::battle {

void CollisionHandler(Level& level, const eng::CollisionEvent& event) {
  if (level.contactProbe) level.contactProbe(event);
}

}  // namespace game::battle
