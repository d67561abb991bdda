#pragma once
#include <map>
#include <string>

#include "engine/timers.h"

namespace game::battle {

// The level's table of timer handles, by name and by slot number. A key
// stays set after its timer is cancelled; storing a new timer under a key
// replaces the handle without cancelling the older timer. Pausing, resuming
// or cancelling a timer that has already fired does nothing.
class LevelTimers {
public:
  explicit LevelTimers(eng::Timers& timers) : timers_(timers) {}

  void set(const std::string& key, eng::TimerId id) { named_[key] = id; }
  void set(int slot, eng::TimerId id) { slots_[slot] = id; }
  bool has(const std::string& key) const { return named_.count(key) > 0; }
  bool has(int slot) const { return slots_.count(slot) > 0; }
  eng::TimerId get(const std::string& key) const;
  eng::TimerId get(int slot) const;

  void pause(const std::string& key) { timers_.pause(get(key)); }
  void resume(const std::string& key) { timers_.resume(get(key)); }
  void cancel(const std::string& key) { timers_.cancel(get(key)); }
  void pause(int slot) { timers_.pause(get(slot)); }
  void resume(int slot) { timers_.resume(get(slot)); }
  void cancel(int slot) { timers_.cancel(get(slot)); }
  void cancelSlots(int first, int last);

private:
  eng::Timers& timers_;
  std::map<std::string, eng::TimerId> named_;
  std::map<int, eng::TimerId> slots_;
};

}  // namespace game::battle
