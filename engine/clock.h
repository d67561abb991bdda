#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

namespace eng {

// Time on the game's virtual clock, in milliseconds since the engine started.
using Ms = std::int64_t;

// Who started a timer or a tween, or made a display object: a scene's id, or
// 0 for the application.
using OwnerId = int;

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
    for (Hold& h : holds_) h.frames += h.held ? 1 : 0;
    return now_;
  }

  // An owner can be held: its own time then stands still, frame for frame,
  // and goes on from there when it is let go, so its timers, tweens and
  // sprites run exactly as if the held frames had never been. Held in a
  // frame, it misses that frame's timers and tweens; let go in a later
  // frame, it takes them up in that one.
  void hold(OwnerId owner) { holdOf(owner).held = true; }
  void release(OwnerId owner) { holdOf(owner).held = false; }
  bool held(OwnerId owner) const {
    const Hold* h = find(owner);
    return h && h->held;
  }
  // The owner's own time: the frames it was held do not count.
  Ms now(OwnerId owner) const {
    const Hold* h = holds_.empty() ? nullptr : find(owner);
    return h ? frameTime(frame_ - h->frames) : now_;
  }
  // Forgets an owner that has gone (a scene unloaded).
  void forget(OwnerId owner) {
    std::erase_if(holds_, [owner](const Hold& h) { return h.owner == owner; });
  }

private:
  struct Hold {
    OwnerId owner = 0;
    std::int64_t frames = 0;  // held so far
    bool held = false;
  };
  const Hold* find(OwnerId owner) const {
    for (const Hold& h : holds_) {
      if (h.owner == owner) return &h;
    }
    return nullptr;
  }
  Hold& holdOf(OwnerId owner) {
    for (Hold& h : holds_) {
      if (h.owner == owner) return h;
    }
    return holds_.emplace_back(Hold{owner});
  }

  std::int64_t frame_ = 0;
  Ms now_ = 0;
  std::vector<Hold> holds_;
};

}  // namespace eng
