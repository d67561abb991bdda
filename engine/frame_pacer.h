#pragma once
#include <cstdint>

#include "clock.h"

namespace eng {

// Keeps the window's virtual clock on wall time: frame n (counting from 0) is
// due n / 30 s after the start, so the first one runs and shows as soon as the
// game is ready (the game's clock keeps one frame ahead of the wall's). The
// loop sleeps until a frame is due instead of spinning, and a frame run late
// is not drawn while the next one is already due, so a slow display costs pictures, never game time; a few
// undrawn frames in a row are followed by a drawn one all the same.
class FramePacer {
public:
  static constexpr int kMaxUndrawn = 4;

  // Microseconds after the start at which frame `frame` is due.
  static std::int64_t dueMicros(std::int64_t frame) { return frame * 1'000'000 / kFramesPerSecond; }

  // Whole milliseconds to sleep before frame `frame`, rounded up so that one
  // sleep reaches it; 0 when it is due.
  static std::uint32_t sleepMillis(std::int64_t elapsedMicros, std::int64_t frame) {
    const std::int64_t left = dueMicros(frame) - elapsedMicros;
    return left > 0 ? std::uint32_t((left + 999) / 1000) : 0;
  }

  // Called after running a frame, with the number of the frame to come.
  bool shouldDraw(std::int64_t elapsedMicros, std::int64_t nextFrame) {
    if (elapsedMicros < dueMicros(nextFrame) || undrawn_ >= kMaxUndrawn) {
      undrawn_ = 0;
      return true;
    }
    ++undrawn_;
    return false;
  }

private:
  int undrawn_ = 0;
};

}  // namespace eng
