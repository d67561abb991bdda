/*
 * Looks handles up with find, so asking for an unset key adds no entry and has() stays false.
 */
#include "battle/level_timers.h"

namespace game::battle {

eng::TimerId LevelTimers::get(const std::string& key) const {
  auto it = named_.find(key);
  return it == named_.end() ? eng::TimerId{} : it->second;
}

eng::TimerId LevelTimers::get(int slot) const {
  auto it = slots_.find(slot);
  return it == slots_.end() ? eng::TimerId{} : it->second;
}

void LevelTimers::cancelSlots(int first, int last) {
  // Both ends are included: 3 to 5 cancels three slots.
  for (int s = first; s <= last; ++s) cancel(s);
}

}  // namespace game::battle
