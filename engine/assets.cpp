#include "assets.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cmath>
#include <filesystem>

#include "log.h"

namespace eng {

Assets::Assets(std::string dir) : dir_(std::move(dir)) {}

Assets::~Assets() {
  for (auto& [file, s] : surfaces_) SDL_FreeSurface(s);
  for (auto& [key, f] : fonts_) {
    if (f) TTF_CloseFont(f);
  }
  if (ttfReady_) TTF_Quit();
}

std::string Assets::path(const std::string& file) const { return dir_ + "/" + file; }

SDL_Surface* Assets::surface(const std::string& file) {
  auto it = surfaces_.find(file);
  if (it != surfaces_.end()) return it->second;
  SDL_Surface* s = IMG_Load(path(file).c_str());
  if (!s) log("image missing: " + file);
  surfaces_[file] = s;
  return s;
}

Size Assets::imageSize(const std::string& file) {
  SDL_Surface* s = surface(file);
  if (!s) return {};
  // Art is drawn at twice the size it is shown at.
  return {s->w / 2.0, s->h / 2.0};
}

TTF_Font* Assets::font(const std::string& file, int pixelSize) {
  if (!ttfReady_) ttfReady_ = TTF_Init() == 0;
  auto key = std::make_pair(file, pixelSize);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = ttfReady_ ? TTF_OpenFont(path(file).c_str(), pixelSize) : nullptr;
  if (!f) log("font missing: " + file);
  fonts_[key] = f;
  return f;
}

Size Assets::textSize(const std::string& fontFile, double size, const std::string& text) {
  TTF_Font* f = font(fontFile, static_cast<int>(std::lround(size)));
  if (!f) return {};
  int w = 0, h = 0;
  if (TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return {};
  return {double(w), double(h)};
}

// In the build the assets lie beside the program; installed, the program is
// in bin/ and its assets in share/tunnel-gunner/assets.
std::string Assets::besideExecutable() {
  namespace fs = std::filesystem;
  std::error_code ec;
  auto exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "assets";
  const fs::path beside = exe.parent_path() / "assets";
  const fs::path installed = exe.parent_path().parent_path() / "share" / "tunnel-gunner" / "assets";
  if (!fs::is_directory(beside, ec) && fs::is_directory(installed, ec)) return installed.string();
  return beside.string();
}

}  // namespace eng
