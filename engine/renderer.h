#pragma once
#include <map>
#include <string>
#include <tuple>

#include "display.h"
#include "stage_frame.h"

struct SDL_FRect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace eng {

class Assets;

// Draws the display list through an SDL renderer, window or offscreen.
// Content units become pixels by the stage frame; the bands outside the
// content area are drawn like the rest.
class Renderer {
public:
  Renderer(SDL_Renderer* sdl, Assets& assets) : sdl_(sdl), assets_(assets) {}
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Objects that are hidden (no alpha left) or wholly off the screen are not
  // sent to SDL at all.
  void draw(DisplayObject& root, const StageFrame& frame, double veilAlpha);
  // How many objects the last draw sent to SDL.
  int drawnObjects() const { return drawn_; }
  // Makes the textures of the pictures in the display list that are shown
  // and have none yet, decoding them side by side: a scene just built then
  // draws its first frame without stopping to read its art.
  void prepare(const DisplayObject& root);
  // Writes what was last drawn to a PNG file; false when it could not.
  bool savePng(const StageFrame& frame, const std::string& file);

private:
  void drawObject(DisplayObject& obj, const Transform& world, const StageFrame& frame);
  static bool offScreen(Point centre, double w, double h, double angle, const StageFrame& frame);
  void drawFocus(const SDL_FRect& button, double scale);
  struct Image {
    SDL_Texture* texture = nullptr;
    bool opaque = false;  // no alpha channel: drawn without blending when fully shown
  };
  const Image& image(const std::string& file);
  Image upload(SDL_Surface* pixels);
  SDL_Texture* text(const DisplayObject& obj, Color color, int pixelSize);

  SDL_Renderer* sdl_;
  Assets& assets_;
  std::map<std::string, Image> images_;
  std::map<std::tuple<std::string, std::string, int, unsigned>, SDL_Texture*> texts_;
  int drawn_ = 0;
};

}  // namespace eng
