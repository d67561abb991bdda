#include "rate_limit.h"

#include <algorithm>
#include <cmath>

namespace board {

namespace {

// Past this many remembered keys, the full buckets are forgotten: they are
// the same as a new one.
constexpr std::size_t kBucketsKept = 100000;

}  // namespace

long long RateLimit::take(const std::string& who, Clock::time_point now) {
  if (perMinute_ <= 0) return 0;
  const double perSecond = perMinute_ / 60;
  const std::lock_guard lock(mutex_);
  auto refilled = [&](const Bucket& b) {
    const double seconds = std::chrono::duration<double>(now - b.at).count();
    return std::min(perMinute_, b.tokens + seconds * perSecond);
  };
  if (buckets_.size() > kBucketsKept) {
    std::erase_if(buckets_, [&](const auto& entry) { return refilled(entry.second) >= perMinute_; });
  }
  auto [it, fresh] = buckets_.try_emplace(who, Bucket{perMinute_, now});
  Bucket& b = it->second;
  b.tokens = refilled(b);
  b.at = now;
  if (b.tokens >= 1) {
    b.tokens -= 1;
    return 0;
  }
  return std::max(1LL, static_cast<long long>(std::ceil((1 - b.tokens) / perSecond)));
}

}  // namespace board
