#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "clock.h"
#include "input_script.h"
#include "round_outcome.h"

namespace eng {

// The game's version, written into every replay; a replay of another version
// is not played.
extern const char* const kGameVersion;

// "won 163 s, 5300 diamonds, energy 57"
std::string describe(const RoundOutcome& outcome);

// A round as it was played: everything its course depends on, and the input
// on the frames that delivered it. Plain text, one record a line (README).
struct Replay {
  std::string version = kGameVersion;
  std::string level;
  long long wallclockBase = 0;  // the wall clock's second at time 0
  int width = 960, height = 640;
  std::int64_t startFrame = 0;
  bool startedInFrame = false;     // entered inside that frame, not at start-up
  std::vector<std::string> input;  // the driver's script lines, "4500 touch began 430 300 0"
  std::int64_t endFrame = 0;
  RoundOutcome outcome;
};
std::string formatReplay(const Replay& replay);
// Refuses, saying why in `error`, anything that is not a whole replay.
bool parseReplay(const std::string& text, Replay& out, std::string& error);
// Text from a file, as a message shows it: at most 80 characters, with
// anything that is not printable ASCII shown as '?'; `quoted` puts it in
// single quotes.
std::string printable(const std::string& text);
std::string quoted(const std::string& text);
// One input event as a line of the driver's script, numbers kept exact.
std::string scriptLine(Ms time, const InputEvent& input);

}  // namespace eng
