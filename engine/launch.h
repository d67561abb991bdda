#pragma once
#include <functional>
#include <string>

#include "command_line.h"
#include "input_script.h"

namespace eng {

class Engine;

// Starts the game the options describe. `boot` registers the scenes and runs
// the start-up; `startScene` (from --start-scene) is then entered at time 0 in
// place of the start-up's own routing, when the game supports that.
using Boot = std::function<void(Engine&, const LaunchOptions&)>;
int launch(int argc, char** argv, const Boot& boot);

// Why the asset folder `dir` cannot be played from (absent or empty), as the
// lines to print, or empty when it is there.
std::string missingAssets(const std::string& dir);

// Why the output `file` cannot be written, or empty when it can: checked
// before the run so that a typo does not cost a long run. Outputs are
// regular files: a device, a FIFO or a folder of that name is refused.
std::string unwritableOutput(const std::string& file);

// The backends.
int runHeadless(const LaunchOptions& options, const Boot& boot);
int runWindow(const LaunchOptions& options, const Boot& boot);
int runReplayHeadless(const LaunchOptions& options, const Boot& boot);
struct Replay;
int runHeadless(const LaunchOptions& options, const Boot& boot, const Replay* replay);
int runReplayWindow(const LaunchOptions& options, const Boot& boot);

// The headless driver's dump of the current scene, as JSON.
std::string dumpJson(Engine& engine);

}  // namespace eng
