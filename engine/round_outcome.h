#pragma once
#include <string>

namespace eng {

// How a round stood: won, lost or still running, with its clock in whole
// seconds, its diamonds and its energy. A scene that plays rounds tells it
// (SceneModule::outcome); replays keep it.
struct RoundOutcome {
  std::string result = "running";
  long long seconds = 0;
  long long diamonds = 0;
  double energy = 0;
  bool operator==(const RoundOutcome&) const = default;
};

}  // namespace eng
