#include "menus/menu.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <string>

#include "app/app.h"
#include "app/routes.h"
#include "app/sfx.h"
#include "engine/edges.h"
#include "engine/log.h"
#include "menus/screen.h"

namespace game {

namespace {

constexpr double cx = eng::StageFrame::cx;
constexpr double cy = eng::StageFrame::cy;
constexpr eng::Ms kFloorDriftStart = 1000;

enum class Layer { Clouds, Mountains, FloorBack, FloorFront };
enum class Loop { Cloud, Mountain, Floor };

// One leg of a drift loop: the timer under `key`, `delay` after the loop
// (re)starts, tweens the layer's x to cx + dx over `time`. The tween of the
// leg marked `restarts` runs its loop again when it ends.
struct DriftLeg {
  Loop loop;
  const char* key;
  eng::Ms delay;
  Layer layer;
  double dx;
  eng::Ms time;
  bool restarts;
};

// clang-format off
constexpr DriftLeg kDriftLegs[] = {
  // loop            timer key                  delay  layer              dx     time  restarts
  {Loop::Cloud,    "backmovetimersseFive",         0, Layer::Clouds,     +100, 13000, false},
  {Loop::Cloud,    "backmovetimerssetSix",     13500, Layer::Clouds,     -100, 13000, true},
  {Loop::Mountain, "backmovetimerssemount1",       0, Layer::Mountains,  -100, 11000, false},
  {Loop::Mountain, "backmovetimerssetmount2",  11100, Layer::Mountains,  +100, 11000, true},
  {Loop::Floor,    "backmovetimerssFlooor3",       0, Layer::FloorFront,  +50, 10000, false},
  {Loop::Floor,    "backmovetimerssFlooor1",       0, Layer::FloorBack,   +50, 10000, false},
  {Loop::Floor,    "backmovetimerssetFloor4",  11100, Layer::FloorFront,  -50, 10000, false},
  {Loop::Floor,    "backmovetimerssetFloor2",  11100, Layer::FloorBack,   -50, 10000, true},
};
// clang-format on

constexpr const char* kBackdropArt = "MenuBackground/layer_01_1920 x 1080.png";
constexpr eng::Size kWideButton{154, 51};
constexpr eng::Size kRoundButton{40, 41};

class Menu final : public eng::SceneModule {
public:
  // Module load: the music is loaded and the drift loops start before the
  // scene's objects exist; their first tweens run on the next frame.
  Menu(eng::Scene& scene, App& app) : scene_(scene), app_(app), audio_(*scene.engine().audio) {
    app_.sfx();
    // Low enough in the mix that the button taps stand out over it.
    menuMusic =
        audio_.loadMusic("menuMusic", scene.engine().assets.dir() + "/sounds/Exciting Trailer.mp3", kMenuMusicGain);
    MenuCloudDrift();
    MenuMountainDrift();
    floorDriftStart_ = scene_.after(kFloorDriftStart, [this] { MenuFloorDrift(); });
  }

  void create() override {
    eng::log("menu: create");
    menuMusicChannel = audio_.play(menuMusic, true);
    build();
  }

  void hide(eng::Phase phase) override {
    if (phase != eng::Phase::Did) return;
    endDrift();
    for (eng::Obj* o : objects()) {
      if (*o) (*o)->removeSelf();
      o->reset();
    }
  }

  void destroy() override {
    if (easyButton) easyButton->removeSelf();
    endDrift();
    audio_.stop(menuMusicChannel);
  }

  void resized() override {
    if (menuBackdrop) coverWithBackdrop();
  }

  void publish(eng::StateDump& out) const override {
    out.set("drifting", drifting_);
    out.set("masterVolume", audio_.masterVolume());
    out.set("musicChannel", static_cast<long long>(menuMusicChannel.value));
    for (const DriftLeg& leg : kDriftLegs) {
      auto it = menuTimers.find(leg.key);
      out.set(std::string("menuTimers.") + leg.key, it != menuTimers.end() && timers().alive(it->second));
    }
  }

private:
  // The objects in their drawing order, each over the ones before.
  void build() {
    const eng::StageFrame& f = scene_.engine().stage;
    menuBackdrop = scene_.image(kBackdropArt, eng::Size{f.R - f.L, f.B - f.T}, &scene_.view());
    menuBackdrop->name = "menuBackdrop";
    coverWithBackdrop();
    menuClouds = place(scene_.image("MenuBackground/layer_02_1920 x 1080.png"), "menuClouds", cx, f.T + 180);
    menuMountains = place(scene_.image("MenuBackground/Untitled-45.png"), "menuMountains", cx, f.B - 120);
    menuFloorBack = place(scene_.image("MenuBackground/Untitled-45ass.png"), "menuFloorBack", cx, f.B - 120);
    menuFloorFront = place(scene_.image("MenuBackground/Untitled-2.png"), "menuFloorFront", cx, f.B - 15);
    easyButton = place(button("ButtonEasy.png", "ButtonEasyOver.png", kWideButton, [this] { leave(Way::Easy); }),
                       "easyButton", cx, cy + 40);
    hardButton = place(button("ButtonHard.png", "ButtonHardover.png", kWideButton, [this] { leave(Way::Hard); }),
                       "hardButton", cx, cy + 110);
    leaderboardButton = place(button("MenuBackground/leaderbutton.png", "MenuBackground/leaderbuttonover.png",
                                     kRoundButton, [this] { leave(Way::Leaderboard); }),
                              "leaderboardButton", f.L + 30, f.B - 25);
    soundOnButton = place(
        button("MenuBackground/sound.png", "MenuBackground/soundover.png", kRoundButton, [this] { switchSound(0); }),
        "soundOnButton", f.R - 30, f.B - 25);
    soundOffButton = place(
        button("MenuBackground/soundOff.png", "MenuBackground/soundOff.png", kRoundButton, [this] { switchSound(1); }),
        "soundOffButton", f.R - 30, f.B - 25);
    creditsButton = place(button("creditbutn.png", "creditbutnover.png", kRoundButton, [this] { leave(Way::Credits); }),
                          "creditsButton", f.R - 30, f.T + 25);
    menuLogo = place(scene_.image("logo.png", eng::Size{250, 116}), "menuLogo", cx, f.T + 80);
    using eng::EdgeX, eng::EdgeY;
    for (const eng::Obj* o : {&menuClouds, &menuLogo}) eng::pin(*o, EdgeY::Top);
    for (const eng::Obj* o : {&menuMountains, &menuFloorBack, &menuFloorFront}) eng::pin(*o, EdgeY::Bottom);
    eng::pin(leaderboardButton, EdgeX::Left, EdgeY::Bottom);
    eng::pin(soundOnButton, EdgeX::Right, EdgeY::Bottom);
    eng::pin(soundOffButton, EdgeX::Right, EdgeY::Bottom);
    eng::pin(creditsButton, EdgeX::Right, EdgeY::Top);
    // The switch shows the sound as it is.
    const int volume = audio_.masterVolume();
    soundOnButton->alpha = volume;
    soundOffButton->alpha = 1 - volume;
  }

  std::array<eng::Obj*, 12> objects() {
    return {&menuBackdrop, &menuClouds,        &menuMountains, &menuFloorBack,  &menuFloorFront, &easyButton,
            &hardButton,   &leaderboardButton, &soundOnButton, &soundOffButton, &creditsButton,  &menuLogo};
  }

  // The backdrop covers the whole visible screen at the picture's own shape, centred on it
  // and cut at two sides: stretched to a tall phone's screen, its moon would be an oval.
  void coverWithBackdrop() {
    const eng::StageFrame& f = scene_.engine().stage;
    const eng::Size art = scene_.engine().assets.imageSize(kBackdropArt);
    const double screenWidth = f.R - f.L, screenHeight = f.B - f.T;
    const double scale = art.w > 0 && art.h > 0 ? std::max(screenWidth / art.w, screenHeight / art.h) : 0;
    menuBackdrop->width = scale > 0 ? art.w * scale : screenWidth;
    menuBackdrop->height = scale > 0 ? art.h * scale : screenHeight;
    menuBackdrop->x = (f.L + f.R) / 2;
    menuBackdrop->y = (f.T + f.B) / 2;
  }

  eng::Obj button(const char* normal, const char* pressed, eng::Size size, std::function<void()> onRelease) {
    return scene_.button(normal, pressed, size, std::move(onRelease));
  }

  static eng::Obj place(eng::Obj o, const char* name, double x, double y) {
    o->name = name;
    o->x = x;
    o->y = y;
    return o;
  }

  void tap() { audio_.play(app_.sfx()["ButtonTap"], false); }

  // The menu is left once, whichever of its ways out is released first.
  void leave(Way way) {
    if (leaving_) return;
    leaving_ = true;
    tap();
    follow(scene_, way);
  }

  // The sound switch: on (1) or off (0) for every scene from now on, and
  // at the next start.
  void switchSound(int volume) {
    tap();
    soundOnButton->alpha = volume;
    soundOffButton->alpha = 1 - volume;
    audio_.setMasterVolume(volume);
    if (app_.saveStore) app_.saveStore->storeMusicGate(volume == 1);
  }

  // ---- The drift loops ----

  void MenuCloudDrift() { drift(Loop::Cloud); }
  void MenuMountainDrift() { drift(Loop::Mountain); }
  void MenuFloorDrift() { drift(Loop::Floor); }

  void drift(Loop loop) {
    if (!drifting_) return;
    for (const DriftLeg& leg : kDriftLegs) {
      if (leg.loop == loop) menuTimers[leg.key] = scene_.after(leg.delay, [this, &leg] { runLeg(leg); });
    }
  }

  void runLeg(const DriftLeg& leg) {
    eng::Obj o = layer(leg.layer);
    if (!o || o->removed()) return;
    eng::TweenTo to{.time = leg.time, .x = cx + leg.dx};
    if (leg.restarts) to.onComplete = [this, loop = leg.loop] { drift(loop); };
    scene_.tween(o, std::move(to));
  }

  eng::Obj layer(Layer l) const {
    switch (l) {
      case Layer::Clouds:
        return menuClouds;
      case Layer::Mountains:
        return menuMountains;
      case Layer::FloorBack:
        return menuFloorBack;
      case Layer::FloorFront:
        return menuFloorFront;
    }
    return nullptr;
  }

  // A leg that ends after this does not start its loop again.
  void endDrift() {
    drifting_ = false;
    timers().cancel(floorDriftStart_);
    for (auto& [key, id] : menuTimers) timers().cancel(id);
  }

  eng::Timers& timers() const { return scene_.engine().timers; }

  eng::Scene& scene_;
  App& app_;
  eng::Audio& audio_;
  bool drifting_ = true;
  bool leaving_ = false;
  eng::TimerId floorDriftStart_;

  eng::SoundId menuMusic;
  eng::Channel menuMusicChannel;
  std::map<std::string, eng::TimerId> menuTimers;

  eng::Obj menuBackdrop, menuClouds, menuMountains, menuFloorBack, menuFloorFront;
  eng::Obj easyButton, hardButton, leaderboardButton, soundOnButton, soundOffButton, creditsButton, menuLogo;
};

}  // namespace

std::unique_ptr<eng::SceneModule> makeMenu(eng::Scene& scene, App& app) { return std::make_unique<Menu>(scene, app); }

}  // namespace game
