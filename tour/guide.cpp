#include "tour/guide.h"

#include "app/routes.h"
#include "app/save_store.h"
#include "battle/monsters.h"
#include "battle/panel_pop.h"
#include "engine/edges.h"

namespace game::tour {

using battle::Level;
using eng::Obj;

namespace {

constexpr double cx = Level::cx, cy = Level::cy;

// The Tour's own sounds, loaded with its module; separate from the bank.
// Each plays at the gain its file has in the bank (the music as the menu's).
struct TourSound {
  const char* key;
  const char* file;
  double gain;
  bool music;
};
// clang-format off
const TourSound kTourSounds[] = {
  {"TourBack",         "sounds/Exciting Trailer.mp3", 0.18, true},
  {"StartingMOnSound", "sounds/monsterfoots.mp3",     0.3,  false},
  {"laugh",            "sounds/laugh.wav",            0.55, false},
  {"monsterspeak",     "sounds/LO5.mp3",              0.6,  false},
  {"Shooting",         "sounds/gunshot.wav",          0.33, false},
  {"ButtonTap",        "sounds/buttontap.wav",        1.0,  false},
};

// The guide's panels: picture, size, centre (relative to cx, cy unless at an
// edge), start scale. Slot 11 stays empty; slot 18 is the play button.
enum class At { Centre, KnobCorner, FireCorner };
struct PanelDef { int slot; const char* image; double w, h; At at; double dy; double scale; };
const PanelDef kPanels[] = {  // in the order they are built
  {1,  "Story1.png",          260, 130,  At::Centre,     -30, 1},
  {2,  "Tour2.png",           210, 141,  At::Centre,     -30, 0.1},
  {3,  "Tour1.png",           210, 141,  At::Centre,     -30, 0.1},
  {4,  "Tour3.png",           210, 82,   At::Centre,     -30, 0.1},
  {5,  "Tour4.png",           210, 104,  At::Centre,     -30, 0.1},
  {6,  "Tour5.png",           210, 141,  At::Centre,     -30, 0.1},
  {8,  "Story8.png",          210, 141,  At::Centre,     -30, 0.1},
  {9,  "Story1.png",          210, 103,  At::Centre,     -30, 0.1},
  {10, "Default-568h@2x.png", 1000, 1000, At::Centre,    0,   0.1},
  {7,  "Tour6.png",           200, 35,   At::Centre,     0,   1},
  {12, "Tour7.png",           96, 32,    At::KnobCorner, 0,   1},
  {13, "Tour8.png",           96, 32,    At::FireCorner, 0,   1},
  {14, "Tour9.png",           210, 141,  At::Centre,     -30, 0.1},
  {15, "Tour10.png",          210, 141,  At::Centre,     -8,  0.1},  // below the target board it explains
  {16, "Tour11.png",          210, 141,  At::Centre,     -8,  0.1},  // the target board shows from 15 on
  {17, "Tour12.png",          210, 141,  At::Centre,     -8,  0.1},
};
// clang-format on

constexpr double kPromptLeast = 0.75;

bool exists(const Obj& o) { return o && !o->removed(); }
void setAlpha(const Obj& o, double a) {
  if (exists(o)) o->alpha = a;
}

}  // namespace

Guide::Guide(eng::Engine& engine) : engine_(engine) {
  for (const auto& [key, file, gain, music] : kTourSounds) {
    const std::string path = engine.assets.path(file);
    tourSounds_[key] = music ? engine.audio->loadMusic(key, path, gain) : engine.audio->load(key, path, gain);
  }
}

eng::SoundId Guide::sound(const char* key) {
  auto it = tourSounds_.find(key);
  return it == tourSounds_.end() ? eng::SoundId{} : it->second;
}

// The round end pops the guide's slots 7 and 9 at a win and 6 at a loss.
Obj Guide::roundEndPanel(int number) {
  const Obj* p = tourPanels.find(number);
  return p ? *p : nullptr;
}

Obj Guide::buildKillSprite(Level& lv) {
  walkingGunman = lv.scene.sprite({"gunman-walk-sprite.png", 250, 250, 7}, {{"normalRun", 1, 7, 800, 0}});
  walkingGunman->name = "walkingGunman";
  walkingGunman->x = cx - 70;
  walkingGunman->y = cy + 100;
  walkingGunman->xScale = walkingGunman->yScale = 0.5;
  walkingGunman->tag = "banganims";
  walkingGunman->play();
  paceTunnel(lv);
  return walkingGunman;
}

// The little gunman paces the tunnel: right over 1200 ms, then left.
void Guide::paceTunnel(Level& lv) {
  lv.after(0, [this, &lv] {
    if (!exists(walkingGunman)) return;
    walkingGunman->xScale = 0.5;
    lv.tween(walkingGunman, {.time = 1200, .x = cx + 70});
  });
  lv.after(1200, [this, &lv] {
    if (!exists(walkingGunman)) return;
    walkingGunman->xScale = -0.5;
    lv.tween(walkingGunman, {.time = 1200, .x = cx - 70, .onComplete = [this, &lv] { paceTunnel(lv); }});
  });
}

void Guide::created(Level& lv) {
  for (const Obj& o :
       {lv.gunmanBody, lv.gunmanHead, lv.gunmanGun, lv.aimTrack, lv.aimKnob, lv.fireButton, lv.rightAimMarker}) {
    setAlpha(o, 0);
  }
}

void Guide::buildPanels(Level& lv) {
  for (const PanelDef& p : kPanels) {
    Obj o = lv.scene.image(p.image, eng::Size{p.w, p.h});
    o->name = "tourPanels[" + std::to_string(p.slot) + "]";
    o->x = p.at == At::KnobCorner ? lv.R - 50 : p.at == At::FireCorner ? lv.L + 50 : cx;
    // The prompts stand just above the control they point at, not on it.
    o->y = p.at == At::KnobCorner ? lv.B - 62 : p.at == At::FireCorner ? lv.B - 67 : cy + p.dy;
    o->xScale = o->yScale = p.scale;
    o->alpha = 0;
    if (p.at != At::Centre)
      eng::pin(o, p.at == At::KnobCorner ? eng::EdgeX::Right : eng::EdgeX::Left, eng::EdgeY::Bottom);
    tourPanels[p.slot] = o;
  }
  Obj play =
      lv.scene.button("playbutton.png", "playbuttonOver.png", eng::Size{65, 66}, [this, &lv] { playTapped(lv); });
  play->name = "tourPanels[18]";
  play->x = cx;
  play->y = cy - 10;
  play->alpha = 0;
  tourPanels[18] = play;
  // Below the tunnel's mouth, clear of both controls and of every panel.
  skipButton =
      lv.scene.button("SkipButton.png", "SkipButtonOver.png", eng::Size{70, 26}, [this, &lv] { skipTapped(lv); });
  skipButton->name = "tourSkipButton";
  skipButton->x = cx;
  skipButton->y = lv.B - 18;
  skipButton->alpha = 0;
  eng::pin(skipButton, eng::EdgeX::Centre, eng::EdgeY::Bottom);
}

void Guide::shown(Level& lv) {
  tourMusicChannel = lv.play("TourBack", true);
  const battle::Hud& h = lv.hud;
  for (const Obj& o : {h.diamondBarBack, h.killBar, h.diamondBar, h.diamondCount, h.targetBoard, h.targetText,
                       h.clockText, h.energyFrameBack, h.energyBar, h.energyFrame, lv.pause.pauseButton}) {
    setAlpha(o, 0);
  }
  setAlpha(skipButton, 1);
  skipButton->toFront();  // Skip stays in reach over the quit prompt too
  partOne(lv);
}

// The result panel's own buttons sit where Skip is; they lead on from here.
void Guide::roundEnded(Level&) { setAlpha(skipButton, 0); }

void Guide::partOne(Level& lv) {
  auto at = [&lv](eng::Ms t, std::function<void()> step) { lv.after(t, std::move(step)); };
  auto panel = [this](int slot) { return tourPanels[slot]; };
  at(100, [&lv, panel] { battle::popIn(lv, panel(3)); });
  at(8000, [&lv, panel] { battle::popOut(lv, panel(3)); });
  at(8500, [&lv, panel] { battle::popIn(lv, panel(2)); });
  at(16000, [&lv, panel] { battle::popOut(lv, panel(2)); });
  at(16500, [&lv, panel] {
    lv.play("StartingMOnSound");
    battle::popIn(lv, panel(4));
  });
  at(25000, [&lv, panel] { battle::popOut(lv, panel(4)); });
  at(25800, [&lv, panel] {
    lv.play("laugh");
    battle::popIn(lv, panel(5));
    battle::runLeftSpawner(lv);
    battle::runRightSpawner(lv);
  });
  at(32000, [&lv] { lv.spawning = false; });
  at(33000, [&lv, panel] { battle::popOut(lv, panel(5)); });
  at(33500, [&lv, panel] { battle::popIn(lv, panel(6)); });
  at(45000, [&lv, panel] { battle::popOut(lv, panel(6)); });
  // The flash: the wave is parked while it covers the stage.
  at(47500, [&lv, panel] {
    battle::parkAllMonsters(lv);
    setAlpha(panel(7), 1);
    lv.tween(panel(10), {.time = 500, .xScale = 1, .yScale = 1, .alpha = 1});
  });
  at(49500, [&lv, panel] { lv.tween(panel(10), {.time = 500, .xScale = 0.1, .yScale = 0.1}); });
  at(50000, [&lv, panel] {
    setAlpha(panel(7), 0);
    lv.tween(panel(10), {.time = 100, .xScale = 0.1, .yScale = 0.1, .alpha = 0});
  });
  at(51000, [this, &lv] { gunmanArrives(lv); });
}

// At 51000 ms the real gunman takes the little one's place, and the steps
// after it are counted from here.
void Guide::gunmanArrives(Level& lv) {
  if (exists(walkingGunman)) {
    walkingGunman->alpha = 0;
    walkingGunman->pause();
  }
  for (const Obj& o : {lv.gunmanBody, lv.gunmanHead, lv.gunmanGun}) setAlpha(o, 1);
  if (exists(lv.gunmanHead)) lv.gunmanHead->rotation = -25;
  auto panel = [this](int slot) { return tourPanels[slot]; };
  lv.after(100, [&lv, panel] {
    lv.play("monsterspeak");
    battle::popIn(lv, panel(9));
  });
  lv.after(12000, [&lv, panel] { battle::popOut(lv, panel(9)); });
  lv.after(13000, [this, &lv, panel] {
    nameTheControls();
    battle::popIn(lv, panel(14));
  });
  lv.after(14000, [this, &lv] {
    setAlpha(lv.aimTrack, 0.6);
    setAlpha(lv.aimKnob, 0.6);
    setAlpha(lv.rightAimMarker, 1);
    // A focus shown on Skip would take the arrows from the knob they now teach.
    lv.engine.controls.focus().clear();
    pulseAimPrompt(lv);
  });
}

// One beat: fade in while shrinking to three quarters over 400 ms, grow back
// over 400 ms, beat again. At its smallest the prompt's word still stands
// 24 pixels tall on a 960 x 640 screen.
void Guide::pulse(Level& lv, Prompt& prompt, bool isFire) {
  prompt.halfBeat[0] = lv.after(0, [this, &lv, &prompt, isFire] {
    nameTheControls();  // each beat follows the input the player last used
    if (isFire) setAlpha(lv.fireButton, 0.6);
    prompt.beat[0] =
        lv.tween(tourPanels[prompt.slot], {.time = 400, .xScale = kPromptLeast, .yScale = kPromptLeast, .alpha = 1});
  });
  prompt.halfBeat[1] = lv.after(400, [this, &lv, &prompt, isFire] {
    prompt.beat[1] = lv.tween(tourPanels[prompt.slot],
                              {.time = 400, .xScale = 1, .yScale = 1, .onComplete = [this, &lv, &prompt, isFire] {
                                 pulse(lv, prompt, isFire);
                               }});
  });
}

// The controls panel and the two prompts in the words of the player's input:
// the knob and the fire button for a finger or the mouse, the arrows and
// Space for the keys or a controller.
void Guide::nameTheControls() {
  const bool keys = engine_.keysLastUsed;
  const std::pair<int, const char*> pictures[] = {
      {14, keys ? "Tour9Keys.png" : "Tour9.png"},
      {12, keys ? "Tour7Keys.png" : "Tour7.png"},
      {13, keys ? "Tour8Keys.png" : "Tour8.png"},
  };
  for (const auto& [slot, picture] : pictures) {
    if (const Obj* p = tourPanels.find(slot); p && exists(*p)) (*p)->image = picture;
  }
}

void Guide::pulseAimPrompt(Level& lv) { pulse(lv, aimPrompt_, false); }
void Guide::pulseFirePrompt(Level& lv) { pulse(lv, firePrompt_, true); }

void Guide::stop(Level& lv, Prompt& prompt) {
  for (eng::TimerId t : prompt.halfBeat) engine_.timers.cancel(t);
  for (eng::TweenId& t : prompt.beat) engine_.tweens.cancel(t);
  setAlpha(tourPanels[prompt.slot], 0);
}

void Guide::aimMoved(Level& lv) {
  stop(lv, aimPrompt_);
  if (!firePromptArmed) return;
  // The fire button shows at once with the first move; each beat shows it again.
  setAlpha(lv.fireButton, 0.6);
  pulseFirePrompt(lv);
  firePromptArmed = false;
}

void Guide::aimMovedAfterGunLoop(Level&) {
  if (exists(walkingGunman)) walkingGunman->pause();
}

void Guide::firePressed(Level& lv) {
  stop(lv, firePrompt_);
  partTwo(lv);
}

void Guide::partTwo(Level& lv) {
  if (!partTwoArmed) return;
  partTwoArmed = false;
  auto panel = [this](int slot) { return tourPanels[slot]; };
  lv.after(100, [&lv, panel] { battle::popOut(lv, panel(14)); });
  lv.after(2000, [&lv, panel] {
    setAlpha(lv.hud.targetBoard, 1);
    setAlpha(lv.hud.targetText, 1);
    battle::popIn(lv, panel(15));
  });
  lv.after(12000, [&lv, panel] { battle::popOut(lv, panel(15)); });
  lv.after(12500, [&lv, panel] {
    const battle::Hud& h = lv.hud;
    for (const Obj& o : {h.energyFrameBack, h.energyBar, h.energyFrame, h.diamondBarBack, h.diamondBar, h.diamondCount})
      setAlpha(o, 1);
    battle::popIn(lv, panel(16));
  });
  lv.after(24000, [&lv, panel] { battle::popOut(lv, panel(16)); });
  lv.after(24500, [&lv, panel] { battle::popIn(lv, panel(17)); });
  lv.after(34000, [&lv, panel] { battle::popOut(lv, panel(17)); });
  lv.after(34800, [this, &lv, panel] {
    setAlpha(skipButton, 0);  // the play button takes its place
    battle::popIn(lv, panel(18));
  });
}

void Guide::playTapped(Level& lv) {
  if (playPressed) return;
  playPressed = true;
  engine_.audio->stop(tourMusicChannel);
  lv.play("ButtonTap");
  follow(lv.scene, Way::Play);
}

// Skip counts the tour as done, as the first level does once it shows, so
// the next start opens at the menu.
void Guide::skipTapped(Level& lv) {
  if (playPressed) return;
  playPressed = true;
  engine_.audio->stop(tourMusicChannel);
  lv.play("ButtonTap");
  lv.app.saveStore->exec(SaveStore::kClearTour);
  follow(lv.scene, Way::Menu);
}

void Guide::destroyed(Level& lv) {
  engine_.audio->stop(tourMusicChannel);
  for (int slot = 1; slot <= tourPanels.size(); ++slot) {
    if (const Obj* p = tourPanels.find(slot); p && *p) (*p)->removeSelf();
  }
  if (skipButton) skipButton->removeSelf();
}

}  // namespace game::tour
