#pragma once
#include <cstdint>

namespace eng {

// Time on the game's virtual clock, in milliseconds since the engine started.
using Ms = std::int64_t;

inline constexpr int kFramesPerSecond = 30;

// The virtual clock advances one frame at a time. Frame n starts at
// floor(n * 1000 / 30) ms, so whole seconds fall exactly on a frame
// (frame 120 is 4000 ms) and the same script always sees the same times.
class Clock {
public:
  Ms now() const { return now_; }
  std::int64_t frame() const { return frame_; }
  static constexpr Ms frameTime(std::int64_t n) { return n * 1000 / kFramesPerSecond; }
  // Moves to the next frame and returns its time.
  // Puts the clock on frame n, as if the frames before it had run (a replay
  // takes up its round where it began).
  void startAt(std::int64_t n) {
    frame_ = n;
    now_ = frameTime(n);
  }
  Ms advance() {
    ++frame_;
    now_ = frameTime(frame_);
    return now_;
  }

private:
  std::int64_t frame_ = 0;
  Ms now_ = 0;
};

}  // namespace eng
