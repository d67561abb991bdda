// A few requests a minute per player key or per address: each has a bucket
// of `perMinute` tokens that fills again at that rate.
#pragma once
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace board {

class RateLimit {
public:
  using Clock = std::chrono::steady_clock;
  explicit RateLimit(double perMinute) : perMinute_(perMinute) {}
  // Takes a token for `who`; when there is none, the whole seconds until
  // there is one (for Retry-After), else 0.
  long long take(const std::string& who, Clock::time_point now = Clock::now());

private:
  struct Bucket {
    double tokens;
    Clock::time_point at;
  };
  double perMinute_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace board
