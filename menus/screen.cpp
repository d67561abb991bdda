/*
 * Builds two pieces that screens share: a picture centred on the stage frame and pinned to span it
 * both ways, and white text in the game's font at a given size.
 */
#include "menus/screen.h"

#include "engine/edges.h"

namespace game {

eng::Obj coverScreen(eng::Scene& scene, const std::string& file, eng::DisplayObject* parent) {
  const eng::StageFrame& f = scene.engine().stage;
  eng::Obj o = scene.image(file, eng::Size{f.R - f.L, f.B - f.T}, parent);
  o->x = (f.L + f.R) / 2;
  o->y = (f.T + f.B) / 2;
  return eng::pin(o, eng::EdgeX::Span, eng::EdgeY::Span);
}

eng::Obj whiteText(eng::Scene& scene, const std::string& text, double size, eng::DisplayObject* parent) {
  return scene.text(text, "Digitalt.ttf", size, eng::Color{255, 255, 255, 255}, parent);
}

}  // namespace game
