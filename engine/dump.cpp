/*
 * Builds one JSON object from the engine's present state: clock time, scene name, stage edges and
 * pixel size, then the scene's named objects and whatever its module publishes. A missing scene or
 * module leaves its section an empty object, so the text keeps the same shape.
 */
#include <sstream>

#include "engine.h"
#include "launch.h"

namespace eng {

namespace {
// Stores the number under a throwaway key and reads back its text, so coordinates are formatted
// just as published numbers are.
std::string num(double v) {
  StateDump d;
  d.set("", v);
  return d.values().front().second;
}
}  // namespace

std::string dumpJson(Engine& engine) {
  std::ostringstream out;
  const std::string& current = engine.scenes.current();
  const StageFrame& f = engine.stage;  // (+ 0.0 shows an edge of -0 as 0)
  out << "{\"time\": " << engine.clock.now() << ", \"scene\": " << StateDump::quote(current)
      << ", \"stage\": {\"L\": " << num(f.L + 0.0) << ", \"T\": " << num(f.T + 0.0) << ", \"R\": " << num(f.R)
      << ", \"B\": " << num(f.B) << ", \"pixelWidth\": " << f.pixelWidth << ", \"pixelHeight\": " << f.pixelHeight
      << "}, \"objects\": {";
  bool first = true;
  if (Scene* scene = engine.scenes.scene(current)) {
    engine.display.forEachOwned(scene->id(), [&](DisplayObject& o) {
      if (o.name.empty()) return;
      out << (first ? "" : ", ") << StateDump::quote(o.name) << ": {\"x\": " << num(o.x) << ", \"y\": " << num(o.y)
          << ", \"alpha\": " << num(o.alpha) << ", \"xScale\": " << num(o.xScale) << ", \"yScale\": " << num(o.yScale)
          << ", \"rotation\": " << num(o.rotation) << "}";
      first = false;
    });
  }
  out << "}, \"state\": {";
  first = true;
  if (SceneModule* m = engine.scenes.module(current)) {
    StateDump state;
    m->publish(state);
    for (const auto& [name, json] : state.values()) {
      // The name needs quoting, but the value is already JSON text.
      out << (first ? "" : ", ") << StateDump::quote(name) << ": " << json;
      first = false;
    }
  }
  out << "}}";
  return out.str();
}

}  // namespace eng
