#pragma once
#include <functional>
#include <string>

#include "engine/edges.h"
#include "engine/engine.h"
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

// A boards screen: a group over a dark veil across the whole screen, with its
// heading at the top.
inline eng::Obj boardScreen(eng::Scene& scene, const char* name, const char* heading, eng::Color veil,
                            eng::Color headingColor) {
  const eng::StageFrame& f = scene.engine().stage;
  eng::Obj view = scene.group();
  view->name = name;
  boardRect(scene, {f.R - f.L, f.B - f.T}, veil, (f.L + f.R) / 2, (f.T + f.B) / 2, view.get());
  boardText(scene, heading, 26, headingColor, eng::StageFrame::cx, f.T + 24, view.get());
  return view;
}

// Its back button at the top left, over the boards drawn before it.
inline void addBoardBackButton(eng::Scene& scene, const eng::Obj& view, std::function<void()> back) {
  const eng::StageFrame& f = scene.engine().stage;
  eng::Obj button = scene.button("menuButton.png", "menuButtonOver.png", {40, 41}, std::move(back), view.get());
  button->name = "boardBackButton";
  button->x = f.L + 30;
  button->y = f.T + 25;
  eng::pin(button, eng::EdgeX::Left, eng::EdgeY::Top);
}

}  // namespace game
