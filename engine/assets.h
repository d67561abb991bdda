#pragma once
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "display.h"

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;  // NOLINT(bugprone-reserved-identifier): SDL_ttf's own name

namespace eng {

// Where the game's images, fonts and sounds live, and what they measure.
// Files are looked up relative to the asset folder; a missing or unreadable
// file is reported once on the console and measures 0 x 0. An image's size
// comes from its header; its pixels are decoded only when a texture is made
// of them, and handed over rather than kept.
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
  // Whether the font draws `codepoint` (true when the font cannot be read:
  // then nothing is drawn at all).
  bool hasGlyph(const std::string& font, double size, char32_t codepoint);

  // The decoded pixels of an image, now the caller's to free; null when the
  // file cannot be read.
  SDL_Surface* decode(const std::string& file);
  // Decodes `files` a few at a time side by side and hands each one's pixels
  // (null when unreadable) to `take` on the calling thread, in order; a few
  // decoded images at most wait for it at a time. `finish`, when given, runs
  // on the decoding threads on each image decoded, and may replace it.
  using Finish = std::function<SDL_Surface*(SDL_Surface*)>;
  void decodeEach(const std::vector<std::string>& files,
                  const std::function<void(const std::string&, SDL_Surface*)>& take, const Finish& finish = {});
  TTF_Font* font(const std::string& file, int pixelSize);

  // The folder of the running executable's assets: "assets" next to it, or
  // once installed, "../share/tunnel-gunner/assets".
  static std::string besideExecutable();

private:
  std::string dir_;
  void unreadable(const std::string& file);  // reports it the first time
  SDL_Surface* decoded(const std::string& file, SDL_Surface* pixels);

  std::map<std::string, Size> sizes_;  // in pixels, 0 x 0 for unreadable files
  std::set<std::string> reported_;
  std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
  bool ttfReady_ = false;
};

}  // namespace eng
