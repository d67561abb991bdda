/*
 * Plays scenes to chosen times on five screen shapes and expects that no two readable things shown
 * at that moment partly cover each other. expectClearAt runs the engine to a time and asks
 * overlaps, which walks the display front to back, boxes the current scene's readable objects in
 * world coordinates and compares them pair by pair. An empty answer means a clear screen;
 * otherwise it names the crossing pairs. The times given after one startAt rise, with touches,
 * keys and forced wins or losses put in between two runs.
 */
#include <algorithm>
#include <sstream>

#include "battle/level_fixture.h"

namespace screentest {
namespace {

using eng::DisplayObject;

struct Box {
  std::string name;
  double left, top, right, bottom;
};

// What a player reads or presses: texts, buttons, and the panels and boards
// they stand on. The scenery under them may lie anywhere.
bool readable(const DisplayObject& o) {
  if (o.kind == eng::ObjectKind::Text || o.kind == eng::ObjectKind::Button) return true;
  if (o.kind != eng::ObjectKind::Image) return false;
  // The first letter is left off because the search minds case: "anel" finds both "winPanel" and a
  // name that begins with "panel".
  return o.name.find("anel") != std::string::npos || o.name.find("oard") != std::string::npos;
}

Box boxOf(const DisplayObject& o) {
  const eng::Transform t = eng::Display::worldTransform(o);
  // Starts inside out, so the first corner sets all four sides.
  Box b{o.name, 1e9, 1e9, -1e9, -1e9};
  // All four corners are needed: under a rotation any of them can be the outermost. The box of a
  // turned object is therefore larger than the object itself.
  for (double sx : {-0.5, 0.5}) {
    for (double sy : {-0.5, 0.5}) {
      const eng::Point p = t.apply({sx * o.width, sy * o.height});
      b.left = std::min(b.left, p.x);
      b.right = std::max(b.right, p.x);
      b.top = std::min(b.top, p.y);
      b.bottom = std::max(b.bottom, p.y);
    }
  }
  return b;
}

constexpr double kSlack = 1;  // units: art that touches is not art that overlaps

bool contains(const Box& outer, const Box& inner) {
  return inner.left >= outer.left - kSlack && inner.right <= outer.right + kSlack && inner.top >= outer.top - kSlack &&
         inner.bottom <= outer.bottom + kSlack;
}

// The shared width and height must both exceed the slack. With a.right = 100, b.left = 99 shares 1
// unit and passes, while 98.5 shares 1.5 and counts; boxes that lie apart give a negative number.
bool crosses(const Box& a, const Box& b) {
  return std::min(a.right, b.right) - std::max(a.left, b.left) > kSlack &&
         std::min(a.bottom, b.bottom) - std::max(a.top, b.top) > kSlack;
}

// A panel that takes the screen over (a prompt, a menu, a round's result):
// what lies behind it belongs to the moment before, so it counts no more.
bool takesOver(const DisplayObject& o) {
  return o.name == "quitPanel" || o.name == "pauseMenuPanel" || o.name == "winPanel" || o.name == "failPanel";
}

// Two things of one moment overlap when their boxes cross and neither holds
// the other (a text on its panel, a button on its board is the design).
std::string overlaps(eng::Engine& engine) {
  const eng::StageFrame& f = engine.stage;
  const eng::OwnerId scene = engine.scenes.scene(engine.scenes.current())->id();
  std::vector<Box> shown;
  for (const DisplayObject* o : engine.display.frontToBack()) {
    if (o->owner != scene || o->name.empty() || !readable(*o) || !eng::Display::visible(*o)) continue;
    if (o->width <= 0 || o->height <= 0) continue;
    const Box b = boxOf(*o);
    if (b.right < f.L || b.left > f.R || b.bottom < f.T || b.top > f.B) continue;  // off the screen
    shown.push_back(b);
    // Breaks after the push, so the panel itself and whatever stands in front of it are still
    // compared. This relies on the front-to-back order.
    if (takesOver(*o)) break;
  }
  std::ostringstream out;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      const Box &a = shown[i], &b = shown[j];
      // Asked both ways, since either box may be the larger one; two equal boxes hold each other
      // and pass.
      if (crosses(a, b) && !contains(a, b) && !contains(b, a)) out << a.name << " / " << b.name << "; ";
    }
  }
  return out.str();
}

struct Shape {
  int w, h;
};
const Shape kShapes[] = {{960, 640}, {1136, 640}, {1280, 600}, {800, 600}, {1280, 400}};

class Overlap : public battletest::LevelTest, public ::testing::WithParamInterface<Shape> {
protected:
  void startAt(const std::string& scene) { start(scene, GetParam().w, GetParam().h); }
  void expectClearAt(const std::string& what, eng::Ms when) {
    engine->runUntil(when);
    EXPECT_EQ(overlaps(*engine), "") << what << " at " << when << " ms, " << GetParam().w << "x" << GetParam().h;
  }
  // Down and up go in with no engine time between them; the next expectClearAt runs the frames
  // that follow.
  void key(const char* name) {
    engine->controls.key(name, eng::KeyPhase::Down);
    engine->controls.key(name, eng::KeyPhase::Up);
  }
  void tap(double x, double y) {
    engine->input.touch(eng::TouchPhase::Began, 0, x, y);
    engine->input.touch(eng::TouchPhase::Ended, 0, x, y);
  }
};

TEST_P(Overlap, TheSideScreensAndLoadingPage) {
  for (const auto& [scene, at] :
       {std::pair{"LoadingPageOne", 700}, {"menu", 3000}, {"LeaderBoard", 1500}, {"credits", 1000}}) {
    startAt(scene);
    expectClearAt(scene, at);
  }
}

TEST_P(Overlap, TheTourFromItsStoryToItsBarsPanel) {
  startAt("Tour");
  for (eng::Ms at : {5000, 30000, 66200}) expectClearAt("the tour", at);
  const eng::StageFrame& f = engine->stage;
  // A drag of 60 units to the left, measured from the right edge so that it begins 50 units inside
  // it on all the shapes.
  engine->input.touch(eng::TouchPhase::Began, 0, f.R - 50, 300);
  engine->input.touch(eng::TouchPhase::Moved, 0, f.R - 110, 300);
  engine->input.touch(eng::TouchPhase::Ended, 0, f.R - 110, 300);
  for (eng::Ms at : {67600, 70500, 79500}) expectClearAt("the tour", at);
  key("back");
  expectClearAt("the tour's quit prompt", 80500);
  // A fresh tour, as the first one now stands at its quit prompt.
  startAt("Tour");
  engine->runUntil(5000);
  loseRound();
  for (eng::Ms at : {6000, 9000}) expectClearAt("the tour's defeat", at);
}

TEST_P(Overlap, TheRoundItsPanelsAndItsDefeat) {
  startAt("level1");
  for (eng::Ms at : {20000, 35500, 52000}) expectClearAt("the round", at);
  // Measured from the stage's top right corner, which moves with the shape.
  tap(engine->stage.R - 20, engine->stage.T + 10);
  expectClearAt("the pause menu", 53000);
  key("back");
  expectClearAt("the quit prompt", 54000);
  startAt("level1");
  engine->runUntil(20000);
  loseRound();
  for (eng::Ms at : {21000, 24000, 28000}) expectClearAt("the defeat", at);
}

TEST_P(Overlap, TheVictoryOfEitherLevel) {
  for (const char* scene : {"level1", "level2"}) {
    startAt(scene);
    engine->runUntil(20000);
    winRound();
    for (eng::Ms at : {21000, 24000, 28000}) expectClearAt(std::string(scene) + " victory", at);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, Overlap, ::testing::ValuesIn(kShapes), [](const auto& info) {
  return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
});

}  // namespace
}  // namespace screentest
