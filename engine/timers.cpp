/*
 * Keeps timers in creation order and fires those that are due, each measured on its owner's time.
 * `fireDue` first collects the due ids, then looks each one up again before calling it, because
 * callbacks may start, pause or cancel timers. Ended timers are only marked dead during firing;
 * `sweep` erases them once no pass is running.
 */
#include "timers.h"

#include <algorithm>
#include <utility>

namespace eng {

TimerId Timers::after(OwnerId owner, Ms delay, std::function<void()> fn) {
  return start(owner, delay, false, std::move(fn));
}

TimerId Timers::every(OwnerId owner, Ms period, std::function<void()> fn) {
  return start(owner, period, true, std::move(fn));
}

TimerId Timers::start(OwnerId owner, Ms delay, bool repeat, std::function<void()> fn) {
  Timer t;
  t.id = nextId_++;
  t.owner = owner;
  t.period = std::max<Ms>(delay, 0);
  t.repeat = repeat;
  t.startedAt = clock_.now(owner);
  t.due = t.startedAt + t.period;
  t.fn = std::move(fn);
  timers_.push_back(std::move(t));
  return TimerId{timers_.back().id};
}

Timers::Timer* Timers::find(TimerId id) { return const_cast<Timer*>(std::as_const(*this).find(id)); }

const Timers::Timer* Timers::find(TimerId id) const {
  // Binary search needs ascending ids: new timers go at the back, and erasing keeps the order.
  auto it = std::lower_bound(timers_.begin(), timers_.end(), id.value,
                             [](const Timer& t, std::uint32_t v) { return t.id < v; });
  if (it == timers_.end() || it->id != id.value || it->dead) return nullptr;
  return &*it;
}

void Timers::pause(TimerId id) {
  Timer* t = find(id);
  if (!t || t->isPaused) return;
  t->remaining = std::max<Ms>(t->due - clock_.now(t->owner), 0);
  t->isPaused = true;
}

void Timers::resume(TimerId id) {
  Timer* t = find(id);
  if (!t || !t->isPaused) return;
  t->isPaused = false;
  t->startedAt = clock_.now(t->owner);
  // With 30 ms left at the pause, it is due 30 ms from now on the owner's time.
  t->due = t->startedAt + t->remaining;
}

void Timers::cancel(TimerId id) {
  if (Timer* t = find(id)) {
    t->dead = true;
    t->fn = nullptr;
  }
  sweep();
}

void Timers::cancelOwner(OwnerId owner) {
  for (Timer& t : timers_) {
    if (t.owner == owner && !t.dead) {
      t.dead = true;
      t.fn = nullptr;
    }
  }
  sweep();
}

bool Timers::paused(TimerId id) const {
  const Timer* t = find(id);
  return t && t->isPaused;
}

std::size_t Timers::liveCount() const {
  return static_cast<std::size_t>(
      std::count_if(timers_.begin(), timers_.end(), [](const Timer& t) { return !t.dead; }));
}

void Timers::fireDue() {
  const Ms now = clock_.now();
  due_.clear();
  for (const Timer& t : timers_) {
    if (t.dead || t.isPaused || clock_.held(t.owner)) continue;
    // Due-time order across owners is on the clock's own time.
    const Ms ownerNow = clock_.now(t.owner);
    // Shifts the due time onto the clock's own time: with now 1000 and the owner at 700, a timer
    // due at 650 sorts as 950.
    if (t.due <= ownerNow && t.startedAt < ownerNow) due_.emplace_back(t.due + (now - ownerNow), t.id);
  }
  if (due_.empty()) return;
  // By due time, then by id, which is creation order.
  std::sort(due_.begin(), due_.end());
  const auto batch = due_;  // callbacks may start timers
  ++firing_;
  for (const auto& [due, id] : batch) {
    Timer* t = find(TimerId{id});
    // A callback earlier in this pass may have cancelled or paused it.
    if (!t || t->isPaused) continue;
    std::function<void()> fn;
    if (t->repeat) {
      // Counts from the old due time, so lateness does not add up: due at 100 with period 50,
      // fired at 116, it is next due at 150. A period of 0 still moves on by 1 ms.
      t->due += std::max<Ms>(t->period, 1);
      // Called through a local copy, since a callback that starts a timer may reallocate `timers_`
      // and leave `t` dangling.
      fn = t->fn;
    } else {
      t->dead = true;
      fn = std::move(t->fn);
    }
    if (fn) fn();
  }
  --firing_;
  sweep();
}

void Timers::sweep() {
  if (firing_ > 0) return;
  std::erase_if(timers_, [](const Timer& t) { return t.dead; });
}

}  // namespace eng
