#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "display.h"

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;  // NOLINT(bugprone-reserved-identifier): SDL_ttf's own name

namespace eng {

// Where the game's images, fonts and sounds live, and what they measure.
// Files are looked up relative to the asset folder; a missing or unreadable
// file is reported once on the console and measures 0 x 0.
class Assets {
public:
  explicit Assets(std::string dir);
  ~Assets();
  Assets(const Assets&) = delete;
  Assets& operator=(const Assets&) = delete;

  const std::string& dir() const { return dir_; }
  std::string path(const std::string& file) const;

  Size imageSize(const std::string& file);
  Size textSize(const std::string& font, double size, const std::string& text);

  SDL_Surface* surface(const std::string& file);  // owned by the cache; may be null
  TTF_Font* font(const std::string& file, int pixelSize);

  // The folder of the running executable's assets: "assets" next to it, or
  // once installed, "../share/tunnel-gunner/assets".
  static std::string besideExecutable();

private:
  std::string dir_;
  std::map<std::string, SDL_Surface*> surfaces_;
  std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
  bool ttfReady_ = false;
};

}  // namespace eng
