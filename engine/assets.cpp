#include "assets.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>

#include "log.h"

namespace eng {

Assets::Assets(std::string dir) : dir_(std::move(dir)) {}

Assets::~Assets() {
  for (auto& [key, f] : fonts_) {
    if (f) TTF_CloseFont(f);
  }
  if (ttfReady_) TTF_Quit();
}

std::string Assets::path(const std::string& file) const { return dir_ + "/" + file; }

namespace {

// The width and height in a PNG's header, or nothing for any other file.
std::optional<Size> pngSize(const std::string& path) {
  std::array<unsigned char, 24> head{};
  std::ifstream in(path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return std::nullopt;
  constexpr std::array<unsigned char, 16> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                                     0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  if (!std::equal(kSignature.begin(), kSignature.end(), head.begin())) return std::nullopt;
  const auto word = [&](int at) {
    return double(std::uint32_t(head[at]) << 24 | std::uint32_t(head[at + 1]) << 16 | std::uint32_t(head[at + 2]) << 8 |
                  std::uint32_t(head[at + 3]));
  };
  return Size{word(16), word(20)};
}

}  // namespace

bool Assets::unreadable(const std::string& file) {
  if (!reported_[file]) log("image missing: " + file);
  reported_[file] = true;
  return true;
}

SDL_Surface* Assets::decode(const std::string& file) {
  SDL_Surface* s = IMG_Load(path(file).c_str());
  if (!s) {
    unreadable(file);
    sizes_[file] = {};
    return nullptr;
  }
  sizes_[file] = {double(s->w), double(s->h)};
  return s;
}

Size Assets::imageSize(const std::string& file) {
  auto it = sizes_.find(file);
  if (it == sizes_.end()) {
    if (const auto size = pngSize(path(file))) {
      it = sizes_.emplace(file, *size).first;
    } else {
      // Not a PNG, or no file at all: the decoder decides.
      SDL_FreeSurface(decode(file));
      it = sizes_.find(file);
    }
  }
  // Art is drawn at twice the size it is shown at.
  return {it->second.w / 2.0, it->second.h / 2.0};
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
