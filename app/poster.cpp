#include "app/poster.h"

#include <algorithm>

#include "engine/edges.h"

namespace game {

namespace {

constexpr double kPosterWidth = 600, kPosterHeight = 400;  // its natural size in units
constexpr double kWalkerScale = 0.22;
constexpr double kWallTop = 0.516;               // of the poster's height: where the monsters stand
constexpr double kPaceFrom = 58, kPaceTo = 128;  // from cx: on the wall, clear of the words
constexpr double kCropAbove = 0.3;               // of what a wide window crops: less off the title, more off the wall
constexpr eng::Ms kPaceTime = 1600, kDotsTime = 300;
constexpr double cx = eng::StageFrame::cx, cy = eng::StageFrame::cy;

}  // namespace

Poster::Poster(eng::Engine& engine, eng::OwnerId owner, bool loadingWords, const std::string& coming)
    : engine_(engine), owner_(owner) {
  const eng::StageFrame& f = engine.stage;
  const double cover = std::max((f.R - f.L) / kPosterWidth, (f.B - f.T) / kPosterHeight);
  image = engine.display.newImage(owner, "poster.png", eng::Size{kPosterWidth * cover, kPosterHeight * cover});
  image->x = (f.L + f.R) / 2;
  const double h = image->height;
  image->y = f.T + h / 2 - (h - (f.B - f.T)) * kCropAbove;
  image->name = "poster";
  // A window resized while it stands keeps it over the whole screen.
  eng::pin(image, eng::EdgeX::Span, eng::EdgeY::Span);

  walker = engine.display.newSprite(owner, {"gunman-walk-sprite.png", 250, 250, 7}, {{"normalRun", 1, 7, 800, 0}});
  walker->name = "posterWalker";
  walker->x = cx + kPaceFrom;
  walker->y = image->y - h / 2 + h * kWallTop - 125 * kWalkerScale * 0.36;  // the feet sit low in the frame
  walker->xScale = walker->yScale = kWalkerScale;
  walker->play();
  pace();
  paceTimer_ = engine.timers.every(owner, kPaceTime, [this] { pace(); });

  if (!loadingWords) return;
  words = engine.display.newText(owner, "Loading..", "Digitalt.ttf", 30, eng::Color{255, 255, 255, 255});
  words->name = "loadingText";
  words->x = cx;
  words->y = cy;
  // The dots run after the word, which keeps its place.
  wordsLeft_ = cx - words->width / 2;
  dotsTimer_ = engine.timers.every(owner, kDotsTime, [this] { nextDots(); });
  if (coming.empty()) return;
  comingWords = engine.display.newText(owner, coming, "Digitalt.ttf", 20, eng::Color{255, 214, 90, 255});
  comingWords->name = "loadingLevelText";
  comingWords->x = cx;
  comingWords->y = cy + 30;
}

void Poster::pace() {
  const bool right = walker->x < cx + (kPaceFrom + kPaceTo) / 2;
  walker->xScale = right ? kWalkerScale : -kWalkerScale;
  engine_.tweens.to(owner_, walker, {.time = kPaceTime, .x = cx + (right ? kPaceTo : kPaceFrom)});
}

void Poster::nextDots() {
  dots_ = (dots_ + 1) % 4;
  engine_.display.setText(*words, "Loading" + std::string(std::size_t(dots_), '.'));
  words->x = wordsLeft_ + words->width / 2;
}

void Poster::remove() {
  engine_.timers.cancel(paceTimer_);
  engine_.timers.cancel(dotsTimer_);
  for (eng::Obj* o : {&comingWords, &words, &walker, &image}) {
    if (*o) (*o)->removeSelf();
    *o = nullptr;
  }
}

}  // namespace game
