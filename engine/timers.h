#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "clock.h"

namespace eng {

// A timer handle. A handle whose timer fired (one-shot), was cancelled or
// was ended with its owner is dead: every operation on it does nothing.
struct TimerId {
  std::uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const TimerId&) const = default;
};

// One-shot and repeating timers on the virtual clock.
//
// A timer is due at start + delay; it fires on the first frame whose time is
// at or past that and later than the moment it was started (so a 0 ms timer
// fires on the next frame, never in the frame that started it). Timers due in
// the same frame fire in due-time order, then in creation order. A repeating
// timer fires at most once per frame and is next due one period after its
// previous due time. Each timer runs on its owner's time (Clock::now(owner)):
// a held owner's timers wait.
class Timers {
public:
  explicit Timers(const Clock& clock) : clock_(clock) {}

  TimerId after(OwnerId owner, Ms delay, std::function<void()> fn);
  TimerId every(OwnerId owner, Ms period, std::function<void()> fn);

  void pause(TimerId id);   // keeps the remaining time
  void resume(TimerId id);  // restarts the countdown from now
  void cancel(TimerId id);
  void cancelOwner(OwnerId owner);

  bool alive(TimerId id) const { return find(id) != nullptr; }
  bool paused(TimerId id) const;
  std::size_t liveCount() const;

  // Fires every timer due at the clock's current time.
  void fireDue();

private:
  struct Timer {
    std::uint32_t id = 0;
    OwnerId owner = 0;
    Ms period = 0;
    bool repeat = false;
    Ms due = 0;
    Ms startedAt = 0;
    Ms remaining = 0;  // while paused
    bool isPaused = false;
    bool dead = false;
    std::function<void()> fn;
  };
  TimerId start(OwnerId owner, Ms delay, bool repeat, std::function<void()> fn);
  Timer* find(TimerId id);
  const Timer* find(TimerId id) const;
  void sweep();

  const Clock& clock_;
  std::vector<Timer> timers_;  // ordered by id (creation order)
  std::uint32_t nextId_ = 1;
  std::vector<std::pair<Ms, std::uint32_t>> due_;  // scratch list of one firing pass: due time, id
  int firing_ = 0;
};

}  // namespace eng
