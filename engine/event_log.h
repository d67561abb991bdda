#pragma once
#include <functional>
#include <string>
#include <vector>

#include "clock.h"

namespace eng {

// A record of what the player would notice: scene changes, sounds, volume,
// game-service calls and the end of the application, one line each, stamped
// with the virtual time ("4000 sound play Background loop 3").
// A log nobody will read keeps nothing, so a long play does not grow with it.
class EventLog {
public:
  explicit EventLog(const Clock& clock, bool keeping = true) : clock_(clock), keeping_(keeping) {}
  void add(const std::string& what) {
    if (keeping_) lines_.push_back(std::to_string(clock_.now()) + " " + what);
  }
  const std::vector<std::string>& lines() const { return lines_; }
  void clear() { lines_.clear(); }
  bool keeping() const { return keeping_; }

private:
  const Clock& clock_;
  bool keeping_;
  std::vector<std::string> lines_;
};

}  // namespace eng
