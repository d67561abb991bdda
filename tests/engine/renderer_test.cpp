#include "engine/renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "engine/assets.h"
#include "engine/clock.h"
#include "engine/engine.h"

namespace enginetest {
namespace {

namespace fs = std::filesystem;

void writeSolidPng(const fs::path& file, Uint32 format, Uint8 r, Uint8 g, Uint8 b) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 40, SDL_BITSPERPIXEL(format), format);
  ASSERT_NE(s, nullptr);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
  ASSERT_EQ(IMG_SavePNG(s, file.c_str()), 0);
  SDL_FreeSurface(s);
}

// The picture drawn at a point of the content area, as red, green and blue.
struct Canvas {
  Canvas() {
    surface = SDL_CreateRGBSurfaceWithFormat(0, frame.pixelWidth, frame.pixelHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    sdl = SDL_CreateSoftwareRenderer(surface);
  }
  ~Canvas() {
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
  }
  Uint32 at(eng::Point content) const {
    const eng::Point p = frame.toPixels(content);
    const auto* row = static_cast<const Uint8*>(surface->pixels) + int(p.y) * surface->pitch;
    return reinterpret_cast<const Uint32*>(row)[int(p.x)] & 0xffffff;
  }
  eng::StageFrame frame = eng::StageFrame::fit(960, 640);
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
};

// A scene's shown pictures are read when it is prepared, before the first
// draw: that draw finds their textures even with the files gone (a picture
// with no alpha channel among them). A hidden picture is read only when it is
// first drawn.
TEST(Renderer, PreparingReadsTheShownPicturesAheadOfTheFirstDraw) {
  const fs::path dir = fs::temp_directory_path() / ("tg-renderer-test-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  writeSolidPng(dir / "red.png", SDL_PIXELFORMAT_RGB24, 255, 0, 0);
  writeSolidPng(dir / "green.png", SDL_PIXELFORMAT_RGBA32, 0, 255, 0);
  writeSolidPng(dir / "blue.png", SDL_PIXELFORMAT_RGBA32, 0, 0, 255);
  eng::Clock clock;
  eng::Assets assets(dir.string());
  eng::Display display(clock, assets);
  eng::Obj red = display.newImage(1, "red.png");
  eng::Obj green = display.newImage(1, "green.png");
  eng::Obj blue = display.newImage(1, "blue.png");
  red->x = 100;
  red->y = 100;
  green->x = 200;
  green->y = 100;
  blue->x = 300;
  blue->y = 100;
  blue->alpha = 0;

  Canvas canvas;
  eng::Renderer renderer(canvas.sdl, assets);
  renderer.prepare(display.root());
  fs::remove_all(dir);
  blue->alpha = 1;
  renderer.draw(display.root(), canvas.frame, 0);
  EXPECT_EQ(canvas.at({100, 100}), 0xff0000U) << "prepared";
  EXPECT_EQ(canvas.at({200, 100}), 0x00ff00U) << "prepared";
  EXPECT_EQ(canvas.at({300, 100}), 0x000000U) << "hidden when prepared, and its file gone by its first draw";
}

using eng::Obj;

// An asset folder holding one picture, "red.png": 8 x 8 pixels of red. One
// folder a process: CTest runs the cases side by side, and a picture being
// written while another case reads it would be missing there.
std::string redAssetDir() {
  const auto dir =
      std::filesystem::temp_directory_path() / ("tg-renderer-tests-" + std::to_string(::getpid())) / "assets";
  std::filesystem::create_directories(dir);
  SDL_Surface* red = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(red, nullptr, 0xffff0000);
  IMG_SavePNG(red, (dir / "red.png").c_str());
  SDL_FreeSurface(red);
  return dir.string();
}

// A red picture stretched to w x h.
Obj redRect(eng::Display& display, double w, double h, eng::DisplayObject* parent = nullptr) {
  return display.newImage(0, "red.png", eng::Size{w, h}, parent);
}

// The software renderer drawing the display list into a 480 x 320 surface:
// one pixel a content unit.
class RendererTest : public ::testing::Test {
protected:
  RendererTest()
      : assetDir_(redAssetDir()),
        engine({.assetDir = assetDir_, .silent = true}),
        surface_(SDL_CreateRGBSurfaceWithFormat(0, 480, 320, 32, SDL_PIXELFORMAT_ARGB8888)),
        sdl_(SDL_CreateSoftwareRenderer(surface_)),
        renderer_(std::make_unique<eng::Renderer>(sdl_, engine.assets)) {}
  ~RendererTest() override {
    renderer_.reset();
    SDL_DestroyRenderer(sdl_);
    SDL_FreeSurface(surface_);
    std::filesystem::remove_all(std::filesystem::path(assetDir_).parent_path());
  }
  RendererTest(const RendererTest&) = delete;
  RendererTest& operator=(const RendererTest&) = delete;

  void draw() { renderer_->draw(engine.display.root(), frame_, 0); }
  int drawn() const { return renderer_->drawnObjects(); }
  bool red(eng::Point at) {
    Uint32 pixel = 0;
    const SDL_Rect one{int(at.x), int(at.y), 1, 1};
    SDL_RenderReadPixels(sdl_, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    return pixel == 0xffff0000;
  }
  Obj rect(double w, double h, eng::DisplayObject* parent = nullptr) { return redRect(engine.display, w, h, parent); }

private:
  std::string assetDir_;  // made before the engine that reads it

protected:
  eng::Engine engine;

private:
  eng::StageFrame frame_ = eng::StageFrame::fit(480, 320);
  SDL_Surface* surface_;
  SDL_Renderer* sdl_;
  std::unique_ptr<eng::Renderer> renderer_;
};

// Objects whose own box lies off the screen but that reach onto it by a
// turn, a parent's scale or a mirror: they are drawn where they reach.
struct Reaching {
  std::string name;
  // Builds the object and says a point that it covers on the screen.
  std::function<eng::Point(eng::Display&)> build;
};

void PrintTo(const Reaching& r, std::ostream* os) { *os << r.name; }

class ReachingTest : public RendererTest, public ::testing::WithParamInterface<Reaching> {};

TEST_P(ReachingTest, IsDrawnWhereItReaches) {
  const eng::Point covered = GetParam().build(engine.display);
  draw();
  EXPECT_EQ(drawn(), 1);
  EXPECT_TRUE(red(covered));
}

INSTANTIATE_TEST_SUITE_P(Renderer, ReachingTest,
                         ::testing::Values(
                             // A long bar centred above the screen, turned 60 degrees down into it.
                             Reaching{"turned",
                                      [](eng::Display& d) {
                                        Obj bar = redRect(d, 300, 6);
                                        bar->x = 160;
                                        bar->y = -60;
                                        bar->rotation = 60;
                                        return eng::Point{217, 40};
                                      }},
                             // A 4 x 4 square beyond the left edge, ten times the size in its group.
                             Reaching{"scaled by its group",
                                      [](eng::Display& d) {
                                        Obj group = d.newGroup(0);
                                        group->xScale = group->yScale = 10;
                                        Obj square = redRect(d, 4, 4, group.get());
                                        square->x = -1.5;
                                        square->y = 16;
                                        return eng::Point{2, 160};
                                      }},
                             // The turned bar mirrored by its group: it reaches down to the left.
                             Reaching{"mirrored and turned",
                                      [](eng::Display& d) {
                                        Obj group = d.newGroup(0);
                                        group->xScale = -1;
                                        Obj bar = redRect(d, 300, 6, group.get());
                                        bar->x = -160;
                                        bar->y = -60;
                                        bar->rotation = 60;
                                        return eng::Point{102, 40};
                                      }},
                             // Three groups deep, each turned, scaled and moved: the square is
                             // drawn where the world transform the hit tests use puts it.
                             Reaching{"deep in turned groups",
                                      [](eng::Display& d) {
                                        Obj outer = d.newGroup(0);
                                        outer->x = 300;
                                        outer->y = -30;
                                        outer->rotation = 30;
                                        Obj middle = d.newGroup(0, outer.get());
                                        middle->x = 40;
                                        middle->xScale = 2;
                                        middle->yScale = 1.5;
                                        middle->rotation = 50;
                                        Obj inner = d.newGroup(0, middle.get());
                                        inner->x = 30;
                                        inner->y = 10;
                                        inner->xScale = -1;
                                        inner->rotation = -20;
                                        Obj square = redRect(d, 6, 6, inner.get());
                                        square->x = 25;
                                        square->y = 12;
                                        const eng::Transform world = eng::Display::worldTransform(*square);
                                        EXPECT_GT(world.ty, 10);  // on the screen, though the outer group is above it
                                        return eng::Point{world.tx, world.ty};
                                      }}),
                         [](const ::testing::TestParamInfo<Reaching>& info) {
                           std::string name;
                           for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// Nothing hidden or wholly off the screen is drawn, and the screen stays black.
TEST_F(RendererTest, HiddenAndOffScreenObjectsAreNotDrawn) {
  for (eng::Point at : {eng::Point{-30, 160}, eng::Point{510, 160}, eng::Point{240, -30}, eng::Point{240, 350}}) {
    Obj square = rect(40, 40);
    square->x = at.x;
    square->y = at.y;
  }
  Obj faint = rect(40, 40);
  faint->x = faint->y = 100;
  faint->alpha = 0.001;  // rounds to no alpha at all
  Obj hiddenGroup = engine.display.newGroup(0);
  hiddenGroup->alpha = 0;
  rect(40, 40, hiddenGroup.get())->x = 200;
  Obj farGroup = engine.display.newGroup(0);
  farGroup->x = 1000;
  rect(40, 40, farGroup.get())->x = -400;  // 600: beyond the right edge
  draw();
  EXPECT_EQ(drawn(), 0);
  for (eng::Point p : {eng::Point{0, 160}, eng::Point{479, 160}, eng::Point{240, 0}, eng::Point{240, 319},
                       eng::Point{100, 100}, eng::Point{200, 0}}) {
    EXPECT_FALSE(red(p)) << p.x << "," << p.y;
  }
}

}  // namespace
}  // namespace enginetest
