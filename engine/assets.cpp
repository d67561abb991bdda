#include "assets.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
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

void Assets::unreadable(const std::string& file) {
  if (reported_.insert(file).second) log("image missing: " + file);
}

SDL_Surface* Assets::decode(const std::string& file) { return decoded(file, IMG_Load(path(file).c_str())); }

SDL_Surface* Assets::decoded(const std::string& file, SDL_Surface* s) {
  if (!s) {
    unreadable(file);
    sizes_[file] = {};
    return nullptr;
  }
  sizes_[file] = {double(s->w), double(s->h)};
  return s;
}

void Assets::decodeEach(const std::vector<std::string>& files,
                        const std::function<void(const std::string&, SDL_Surface*)>& take, const Finish& finish) {
  const auto read = [&](const std::string& file) {
    SDL_Surface* s = IMG_Load(path(file).c_str());
    return s && finish ? finish(s) : s;
  };
  const auto oneByOne = [&] {
    for (const std::string& file : files) take(file, decoded(file, read(file)));
  };
#ifdef __EMSCRIPTEN__  // the browser's build has no threads
  oneByOne();
#else
  // The big pictures take tens of milliseconds each to inflate; a few
  // threads share them. Each holds one decoded image besides those waiting.
  // They are SDL's threads, which free what SDL keeps for a thread (its error
  // text) when they end.
  constexpr std::size_t kDecoders = 4;
  const std::size_t decoders = std::min({kDecoders, files.size(), std::size_t(std::max(SDL_GetCPUCount(), 1))});
  if (decoders <= 1) return oneByOne();
  IMG_Init(IMG_INIT_PNG);  // here, so that the threads find the decoder set up
  std::mutex m;
  std::condition_variable changed;
  std::vector<SDL_Surface*> pixels(files.size(), nullptr);
  std::vector<bool> ready(files.size(), false);
  std::size_t next = 0, taken = 0;  // the next file to start, and how many were handed over
  std::function<void()> decodeSome = [&] {
    for (;;) {
      std::size_t i = 0;
      {
        std::unique_lock lock(m);
        changed.wait(lock, [&] { return next == files.size() || next < taken + decoders; });
        if (next == files.size()) return;
        i = next++;
      }
      SDL_Surface* s = read(files[i]);
      {
        std::lock_guard lock(m);
        pixels[i] = s;
        ready[i] = true;
      }
      changed.notify_all();
    }
  };
  const auto run = [](void* work) {
    (*static_cast<const std::function<void()>*>(work))();
    return 0;
  };
  std::vector<SDL_Thread*> threads;
  for (std::size_t k = 0; k < decoders; ++k) {
    if (SDL_Thread* t = SDL_CreateThread(run, "decoder", &decodeSome)) threads.push_back(t);
  }
  if (threads.empty()) return oneByOne();  // no thread to be had
  for (std::size_t i = 0; i < files.size(); ++i) {
    SDL_Surface* s = nullptr;
    {
      std::unique_lock lock(m);
      changed.wait(lock, [&] { return bool(ready[i]); });
      s = pixels[i];
    }
    take(files[i], decoded(files[i], s));
    {
      std::lock_guard lock(m);
      taken = i + 1;
    }
    changed.notify_all();
  }
  for (SDL_Thread* t : threads) SDL_WaitThread(t, nullptr);
#endif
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

bool Assets::hasGlyph(const std::string& fontFile, double size, char32_t codepoint) {
  TTF_Font* f = font(fontFile, static_cast<int>(std::lround(size)));
  return !f || TTF_GlyphIsProvided32(f, Uint32(codepoint)) != 0;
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
