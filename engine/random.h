#pragma once
#include <cstdint>
#include <ctime>
#include <random>

#include "clock.h"

namespace eng {

// The one pseudo-random generator of the game, seedable.
class Random {
public:
  void seed(std::uint64_t s) { gen_.seed(s); }
  // A whole number drawn uniformly from lo..hi, both included.
  int draw(int lo, int hi);

private:
  std::mt19937_64 gen_{0};
};

// Wall-clock time in whole seconds. The real one reads the system clock; a
// virtual one starts at a given second and advances with the game's clock.
class WallClock {
public:
  explicit WallClock(const Clock& clock) : clock_(clock) {}
  void makeVirtual(std::int64_t startSecond) {
    virtual_ = true;
    start_ = startSecond;
  }
  std::int64_t seconds() const {
    return virtual_ ? start_ + clock_.now() / 1000 : static_cast<std::int64_t>(std::time(nullptr));
  }
  // The wall clock as an owner sees it: the time it was held does not count.
  std::int64_t seconds(OwnerId owner) const {
    return virtual_ ? start_ + clock_.now(owner) / 1000 : seconds() - (clock_.now() - clock_.now(owner)) / 1000;
  }

private:
  const Clock& clock_;
  bool virtual_ = false;
  std::int64_t start_ = 0;
};

}  // namespace eng
