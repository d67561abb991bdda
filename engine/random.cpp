#include "random.h"

namespace eng {

int Random::draw(int lo, int hi) {
  if (hi <= lo) return lo;
  // Rejection sampling keeps every value equally likely and the sequence the
  // same on every standard library.
  const std::uint64_t span = std::uint64_t(std::int64_t(hi) - lo) + 1;
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t v;
  do {
    v = gen_();
  } while (v >= limit);
  return int(std::int64_t(lo) + std::int64_t(v % span));
}

}  // namespace eng
