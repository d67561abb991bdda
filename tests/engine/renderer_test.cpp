#include "engine/renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/assets.h"
#include "engine/clock.h"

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

}  // namespace
}  // namespace enginetest
