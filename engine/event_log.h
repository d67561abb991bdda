#pragma once
#include <functional>
#include <string>
#include <vector>

#include "clock.h"

namespace eng {

// A record of what the player would notice: scene changes, sounds, volume,
// game-service calls and the end of the application, one line each, stamped
// with the virtual time ("4000 sound play Background loop 3").
class EventLog {
public:
  explicit EventLog(const Clock& clock) : clock_(clock) {}
  void add(const std::string& what) { lines_.push_back(std::to_string(clock_.now()) + " " + what); }
  const std::vector<std::string>& lines() const { return lines_; }
  void clear() { lines_.clear(); }

private:
  const Clock& clock_;
  std::vector<std::string> lines_;
};

}  // namespace eng
