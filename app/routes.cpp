#include "app/routes.h"

#include "engine/engine.h"
#include "engine/log.h"

namespace game {

const Route* findRoute(const std::string& from, Way way) {
  for (const Route& r : kRoutes) {
    if (from == r.from && r.way == way) return &r;
  }
  return nullptr;
}

BackKey backKeyOf(const std::string& scene) {
  for (const BackKeyRule& r : kBackKeys) {
    if (scene == r.scene) return r.back;
  }
  return BackKey::Default;
}

namespace {

void change(eng::Engine& engine, const Route& r) {
  if (*r.to == '\0') {
    engine.system.exit();
    return;
  }
  engine.scenes.go(r.to, r.effect);
}

}  // namespace

bool follow(eng::Scene& from, Way way) {
  const Route* r = findRoute(from.name(), way);
  if (!r) {
    eng::log("no way out of " + from.name());
    return false;
  }
  eng::Engine& engine = from.engine();
  if (r->purge) engine.scenes.purgeHidden();
  if (r->delay <= 0) {
    change(engine, *r);
  } else {
    // The application's own timer, so that a round held behind its pause menu
    // still leaves; it does nothing once its scene has gone some other way.
    engine.timers.after(0, r->delay, [&engine, r, id = from.id()] {
      const eng::Scene* current = engine.scenes.scene(engine.scenes.current());
      if (current && current->id() == id) change(engine, *r);
    });
  }
  return true;
}

bool followFromMain(eng::Engine& engine, Way way) {
  const Route* r = findRoute("main", way);
  if (!r) return false;
  change(engine, *r);
  return true;
}

}  // namespace game
