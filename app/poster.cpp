#include "app/poster.h"

#include "engine/edges.h"

namespace game {

eng::Obj showPoster(eng::Engine& engine, eng::OwnerId owner) {
  const eng::StageFrame& f = engine.stage;
  eng::Obj poster = engine.display.newImage(owner, "poster.png", eng::Size{f.R - f.L, f.B - f.T});
  poster->x = (f.L + f.R) / 2;
  poster->y = (f.T + f.B) / 2;
  poster->name = "poster";
  eng::pin(poster, eng::EdgeX::Span, eng::EdgeY::Span);
  return poster;
}

}  // namespace game
