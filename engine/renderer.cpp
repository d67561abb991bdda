#include "renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <vector>

#include "assets.h"

namespace eng {

namespace {
constexpr std::size_t kTextCacheLimit = 512;
unsigned packColor(Color c) { return unsigned(c.r) << 24 | unsigned(c.g) << 16 | unsigned(c.b) << 8 | c.a; }
}  // namespace

Renderer::~Renderer() {
  for (auto& [k, i] : images_) {
    if (i.texture) SDL_DestroyTexture(i.texture);
  }
  for (auto& [k, t] : texts_) {
    if (t) SDL_DestroyTexture(t);
  }
}

const Renderer::Image& Renderer::image(const std::string& file) {
  auto it = images_.find(file);
  if (it != images_.end()) return it->second;
  return images_[file] = upload(assets_.decode(file));
}

// The pixels live in the texture only.
Renderer::Image Renderer::upload(SDL_Surface* s) {
  Image i;
  if (s) {
    i.texture = SDL_CreateTextureFromSurface(sdl_, s);
    Uint32 key = 0;
    i.opaque = s->format->Amask == 0 && !s->format->palette && SDL_GetColorKey(s, &key) != 0;
  }
  SDL_FreeSurface(s);
  if (i.texture) SDL_SetTextureBlendMode(i.texture, SDL_BLENDMODE_BLEND);
  return i;
}

void Renderer::prepare(const DisplayObject& root) {
  std::vector<std::string> files;
  std::set<std::string> listed;
  const auto need = [&](const std::string& file) {
    if (!file.empty() && !images_.count(file) && listed.insert(file).second) files.push_back(file);
  };
  // What the next draw shows: a hidden object's picture waits until it shows.
  const auto visit = [&](const auto& self, const DisplayObject& obj) -> void {
    if (obj.alpha <= 0) return;
    switch (obj.kind) {
      case ObjectKind::Image:
        need(obj.image);
        break;
      case ObjectKind::Button:
        need(obj.image);
        need(obj.pressedImage);
        break;
      case ObjectKind::Sprite:
        need(obj.sheet.file);
        break;
      default:
        break;
    }
    for (const Obj& c : obj.children()) self(self, *c);
  };
  visit(visit, root);
  if (files.empty()) return;
  // A picture with no alpha in a format the renderer cannot take (RGB, three
  // bytes a pixel) is converted on the decoding threads to the plain format
  // that making its texture would convert it to: the first one the renderer
  // lists with no alpha.
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(sdl_, &info);
  const Uint32* formats = info.texture_formats;
  const Uint32* formatsEnd = formats + info.num_texture_formats;
  const Uint32* plain = std::find_if(
      formats, formatsEnd, [](Uint32 f) { return !SDL_ISPIXELFORMAT_FOURCC(f) && !SDL_ISPIXELFORMAT_ALPHA(f); });
  const auto convert = [=](SDL_Surface* s) {
    Uint32 key = 0;
    if (plain == formatsEnd || s->format->Amask || s->format->palette || SDL_GetColorKey(s, &key) == 0 ||
        std::find(formats, formatsEnd, s->format->format) != formatsEnd) {
      return s;
    }
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, *plain, 0);
    if (!converted) return s;
    SDL_FreeSurface(s);
    return converted;
  };
  assets_.decodeEach(
      files, [this](const std::string& file, SDL_Surface* s) { images_[file] = upload(s); }, convert);
}

SDL_Texture* Renderer::text(const DisplayObject& obj, Color color, int pixelSize) {
  auto key = std::make_tuple(obj.text, obj.font, pixelSize, packColor(color));
  auto it = texts_.find(key);
  if (it != texts_.end()) return it->second;
  if (texts_.size() > kTextCacheLimit) {
    for (auto& [k, t] : texts_) {
      if (t) SDL_DestroyTexture(t);
    }
    texts_.clear();
  }
  SDL_Texture* t = nullptr;
  TTF_Font* f = assets_.font(obj.font, pixelSize);
  if (f && !obj.text.empty()) {
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, obj.text.c_str(), SDL_Color{color.r, color.g, color.b, color.a});
    if (s) {
      t = SDL_CreateTextureFromSurface(sdl_, s);
      SDL_FreeSurface(s);
    }
  }
  if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  texts_[key] = t;
  return t;
}

void Renderer::draw(DisplayObject& root, const StageFrame& frame, double veilAlpha) {
  SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
  SDL_RenderClear(sdl_);
  drawn_ = 0;
  drawObject(root, Display::worldTransform(root), frame);
  if (veilAlpha > 0) {
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl_, 0, 0, 0, Uint8(std::lround(std::clamp(veilAlpha, 0.0, 1.0) * 255)));
    SDL_RenderFillRect(sdl_, nullptr);
  }
}

// `t` is the object's world transform; each child's is made from it on the
// way down, so no object walks its parent chain.
void Renderer::drawObject(DisplayObject& obj, const Transform& t, const StageFrame& frame) {
  if (obj.alpha <= 0) return;
  if (obj.kind == ObjectKind::Group) {
    for (const Obj& c : obj.children()) drawObject(*c, Display::compose(t, Display::localTransform(*c)), frame);
    return;
  }
  const Uint8 alpha = Uint8(std::lround(std::clamp(t.alpha, 0.0, 1.0) * 255));
  if (alpha == 0) return;  // would change no pixel
  const bool flip = t.a * t.d - t.b * t.c < 0;
  const double angle = flip ? std::atan2(-t.b, -t.a) : std::atan2(t.b, t.a);
  const double sx = std::hypot(t.a, t.b), sy = std::hypot(t.c, t.d);
  const Point centre = frame.toPixels({t.tx, t.ty});
  const double w = obj.width * sx * frame.scale, h = obj.height * sy * frame.scale;
  if (offScreen(centre, w, h, angle, frame)) return;
  ++drawn_;
  const SDL_FRect dst{float(centre.x - w / 2), float(centre.y - h / 2), float(w), float(h)};
  const double degrees = angle * 180.0 / std::numbers::pi;
  const SDL_RendererFlip flipMode = flip ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;

  auto copy = [&](SDL_Texture* tex, const SDL_Rect* src, const SDL_FRect& d) {
    if (!tex) return;
    SDL_SetTextureAlphaMod(tex, alpha);
    SDL_RenderCopyExF(sdl_, tex, src, &d, degrees, nullptr, flipMode);
  };
  // An opaque picture shown in full covers what is under it: no blending.
  auto copyImage = [&](const Image& i, const SDL_Rect* src, const SDL_FRect& d) {
    if (!i.texture) return;
    SDL_SetTextureBlendMode(i.texture, i.opaque && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    copy(i.texture, src, d);
  };

  switch (obj.kind) {
    case ObjectKind::Image:
      copyImage(image(obj.image), nullptr, dst);
      break;
    case ObjectKind::Button:
      copyImage(image(obj.pressed && !obj.pressedImage.empty() ? obj.pressedImage : obj.image), nullptr, dst);
      if (obj.focused) drawFocus(dst, frame.scale);
      break;
    case ObjectKind::Sprite: {
      const Image& sheet = image(obj.sheet.file);
      const int fw = obj.sheet.frameWidth * obj.sheet.density, fh = obj.sheet.frameHeight * obj.sheet.density;
      if (!sheet.texture || fw <= 0 || fh <= 0) break;
      int tw = 0, th = 0;
      SDL_QueryTexture(sheet.texture, nullptr, nullptr, &tw, &th);
      const int cols = std::max(tw / fw, 1);
      const int index = obj.frame() - 1;
      const SDL_Rect src{(index % cols) * fw, (index / cols) * fh, fw, fh};
      copyImage(sheet, &src, dst);
      break;
    }
    case ObjectKind::Text: {
      const int px = std::max(1, int(std::lround(obj.fontSize * frame.scale * sy)));
      if (obj.embossed) {
        // A dark copy up-left and a light copy down-right give the raised look.
        const float o = float(frame.scale * 0.75);
        copy(text(obj, Color{0, 0, 0, 160}, px), nullptr, SDL_FRect{dst.x - o, dst.y - o, dst.w, dst.h});
        copy(text(obj, Color{255, 255, 255, 110}, px), nullptr, SDL_FRect{dst.x + o, dst.y + o, dst.w, dst.h});
      }
      copy(text(obj, obj.color, px), nullptr, dst);
      break;
    }
    case ObjectKind::Rect: {
      SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(sdl_, obj.fill.r, obj.fill.g, obj.fill.b, Uint8(obj.fill.a * alpha / 255));
      SDL_RenderFillRectF(sdl_, &dst);
      break;
    }
    case ObjectKind::Group:
      break;
  }
}

// Whether a box of w x h pixels about `centre`, turned by `angle` radians
// about it, lies wholly outside the screen. The box grows by the most that
// is drawn beyond it (the embossed copies of a text, the focus outline) and
// a pixel for rounding.
bool Renderer::offScreen(Point centre, double w, double h, double angle, const StageFrame& frame) {
  const double cs = std::abs(std::cos(angle)), sn = std::abs(std::sin(angle));
  const double beyond = 3 * frame.scale + 2;
  const double halfW = (cs * std::abs(w) + sn * std::abs(h)) / 2 + beyond;
  const double halfH = (sn * std::abs(w) + cs * std::abs(h)) / 2 + beyond;
  return centre.x + halfW < 0 || centre.x - halfW > frame.pixelWidth || centre.y + halfH < 0 ||
         centre.y - halfH > frame.pixelHeight;
}

// The keyboard's focus: a warm outline just outside the button.
void Renderer::drawFocus(const SDL_FRect& button, double scale) {
  const float gap = float(2 * scale), line = float(std::max(1.0, 1.5 * scale));
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(sdl_, 255, 214, 64, 230);
  const float x = button.x - gap, y = button.y - gap, w = button.w + 2 * gap, h = button.h + 2 * gap;
  const SDL_FRect sides[] = {{x, y, w, line}, {x, y + h - line, w, line}, {x, y, line, h}, {x + w - line, y, line, h}};
  SDL_RenderFillRectsF(sdl_, sides, 4);
}

bool Renderer::savePng(const StageFrame& frame, const std::string& file) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, frame.pixelWidth, frame.pixelHeight, 32, SDL_PIXELFORMAT_ABGR8888);
  if (!s) return false;
  bool ok = SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ABGR8888, s->pixels, s->pitch) == 0;
  // Closed here, not by the saver, so that a write that fails at the close (a full disk) counts.
  SDL_RWops* out = ok ? SDL_RWFromFile(file.c_str(), "wb") : nullptr;
  ok = out && IMG_SavePNG_RW(s, out, 0) == 0;
  if (out && SDL_RWclose(out) != 0) ok = false;
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace eng
