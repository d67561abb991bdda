#pragma once
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/launch.h"

namespace battletest {

// The edges of the visible screen in content units, where the controls sit.
struct ScreenEdges {
  double L, R, B;
};

// Input scripts of two scripted players, in the driver's --input format,
// for a battle level shown at time 0.
//
// The good player holds fire all round and lifts his finger only to turn:
// he aims low along the tunnel floor, where the monsters run, and changes
// side every 12 s in step with the bomb carriers, so that each carrier
// comes down over the side he has just left.
std::string goodPlayerScript(const ScreenEdges& edges, eng::Ms until);
// The careful player aims low at the crowd nearest the tunnel and changes
// side every few seconds: to the side each carrier spares 3 s before it sets
// off, and over to the other side 10 s later, once its bombs have fallen. He
// holds fire all round and only drags the aim.
std::string carefulPlayerScript(const ScreenEdges& edges, eng::Ms until);
// The weak player aims once at the floor on the right and holds fire there,
// never moving out of a carrier's way.
std::string weakPlayerScript(const ScreenEdges& edges, eng::Ms until);

// Plays an input script on an engine frame by frame, handing each line to
// the input on its frame as the headless driver does.
class ScriptedPlay {
public:
  ScriptedPlay(eng::Engine& engine, const std::string& script);
  void runUntil(eng::Ms ms);

private:
  eng::Engine& engine_;
  std::vector<eng::InputEvent> lines_;
  std::size_t next_ = 0;
};

}  // namespace battletest
