#pragma once
#include <string>

#include "engine/scenes.h"

namespace game {

// The boards' drawing pieces, in the boards' font: a text and a rectangle at
// a place in their panel.
inline eng::Obj boardText(eng::Scene& scene, const std::string& s, double size, eng::Color color, double x, double y,
                          eng::DisplayObject* parent) {
  eng::Obj t = scene.text(s, "Digitalt.ttf", size, color, parent);
  t->x = x;
  t->y = y;
  return t;
}

inline eng::Obj boardRect(eng::Scene& scene, eng::Size size, eng::Color fill, double x, double y,
                          eng::DisplayObject* parent) {
  eng::Obj r = scene.rect(size, fill, parent);
  r->x = x;
  r->y = y;
  return r;
}

}  // namespace game
