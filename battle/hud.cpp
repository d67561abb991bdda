#include "battle/hud.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "battle/level.h"
#include "battle/monsters.h"
#include "battle/round_end.h"
#include "battle/timer_keys.h"

namespace game::battle {

namespace {

using eng::Obj;
using eng::Size;

constexpr double cx = Level::cx;
constexpr double kFullEnergy = 94;
constexpr double kEnergyLeftEdge = cx + 34;
constexpr double kDrain = 0.4;
constexpr int kDecay = 10;
const eng::Color kWhite{255, 255, 255};

Obj image(Level& lv, const char* name, const char* file, Size size, double x, double y) {
  Obj o = lv.scene.image(file, size);
  o->name = name;
  o->x = x;
  o->y = y;
  return o;
}

Obj text(Level& lv, const char* name, const std::string& s, double x, double y) {
  Obj o = lv.scene.text(s, "Digitalt.ttf", 18, kWhite);
  o->name = name;
  o->x = x;
  o->y = y;
  return o;
}

void setText(Level& lv, const Obj& o, const std::string& s) {
  if (o) lv.engine.display.setText(*o, s);
}

// The end checks of the tick: a loss first, then a win.
void EnergyOut(Level& lv) {
  if (RoundEnded(lv)) return;
  lv.spawning = false;
  lv.loseRequested = true;
  if (lv.levelTimers.has(timer_key::kClockTick)) lv.levelTimers.cancel(timer_key::kClockTick);
  LoseSequence(lv);
  lv.levelTimers.cancel(timer_key::kEnergyTick);
  ParkAllMonsters(lv);
}

void TargetReached(Level& lv) {
  if (RoundEnded(lv)) return;
  lv.spawning = false;
  lv.winRequested = true;
  lv.energyTicks = 0;
  if (lv.levelTimers.has(timer_key::kClockTick)) lv.levelTimers.cancel(timer_key::kClockTick);
  WinSequence(lv);
  lv.levelTimers.cancel(timer_key::kEnergyTick);
  ParkAllMonsters(lv);
}

}  // namespace

void BuildHud(Level& lv) {
  const double T = lv.T;
  Hud& h = lv.hud;
  h.diamondBarBack = image(lv, "diamondBarBack", "diobarback.png", {85, 28}, cx - 58, T + 22);
  h.killBar = image(lv, "killBar", "progressbarTwo.png", {1, 18}, cx - 94 + 0.5, T + 20);
  h.diamondBar = image(lv, "diamondBar", "diobar.png", {120, 32}, cx - 70, T + 18);
  h.diamondCount = text(lv, "diamondCount", "0", cx - 55, T + 21);
  h.targetBoard = image(lv, "targetBoard", "targetboard.png", {120, 32}, cx, T + 60);
  h.targetText = text(lv, "targetText", "Target: " + std::to_string(lv.profile.targetDiamonds), cx + 1, T + 60);
  h.clockText = text(lv, "clockText", "0", lv.L + 20, T + 10);
  h.clockText->edgeX = eng::EdgeX::Left;
  h.energyFrameBack = image(lv, "energyFrameBack", "Energybarback.png", {110, 18}, cx + 75, T + 19);
  h.energyBar = image(lv, "energyBar", "progressbar.png", {kFullEnergy, 18}, kEnergyLeftEdge + kFullEnergy / 2, T + 19);
  h.energyFrame = image(lv, "energyFrame", "Energybar.png", {120, 32}, cx + 70, T + 19);
  // The whole HUD hangs from the top of the screen.
  for (const Obj& o : {h.diamondBarBack, h.killBar, h.diamondBar, h.diamondCount, h.targetBoard, h.targetText,
                       h.clockText, h.energyFrameBack, h.energyBar, h.energyFrame}) {
    o->edgeY = eng::EdgeY::Top;
  }
}

double Energy(const Level& lv) { return lv.hud.energyBar ? lv.hud.energyBar->width : kFullEnergy; }

// Neither count goes below zero: a bomb on an almost empty bar empties it,
// and the decay stops at no diamonds.
void SetEnergy(Level& lv, double energy) {
  const Obj& bar = lv.hud.energyBar;
  if (!bar) return;
  energy = std::max(energy, 0.0);
  bar->width = energy;
  bar->x = kEnergyLeftEdge + energy / 2;
}

void LowerEnergy(Level& lv, double amount) { SetEnergy(lv, Energy(lv) - amount); }

int DiamondCount(const Level& lv) {
  const Obj& count = lv.hud.diamondCount;
  return count ? int(std::strtol(count->text.c_str(), nullptr, 10)) : 0;
}

void AddDiamonds(Level& lv, int diamonds) {
  setText(lv, lv.hud.diamondCount, std::to_string(std::max(DiamondCount(lv) + diamonds, 0)));
}

void EnergyTick(Level& lv) {
  ++lv.energyTicks;
  if (Energy(lv) >= 0) LowerEnergy(lv, kDrain);
  if (lv.diamondDecay) AddDiamonds(lv, -kDecay);
  if (Energy(lv) < 1) EnergyOut(lv);
  if (DiamondCount(lv) >= lv.profile.targetDiamonds) TargetReached(lv);
}

void ClockTick(Level& lv) {
  ++lv.clockSeconds;
  setText(lv, lv.hud.clockText, std::to_string(lv.clockSeconds));
}

void RemoveHud(Level& lv) {
  Hud& h = lv.hud;
  for (Obj* o : {&h.diamondBarBack, &h.killBar, &h.diamondBar, &h.diamondCount, &h.targetBoard, &h.targetText,
                 &h.clockText, &h.energyFrameBack, &h.energyBar, &h.energyFrame}) {
    if (*o) (*o)->removeSelf();
  }
}

void PublishHud(const Level& lv, eng::StateDump& out) {
  out.set("energy", Energy(lv));
  out.set("diamondCount", DiamondCount(lv));
  if (lv.hud.killBar) out.set("killBarWidth", lv.hud.killBar->width);
}

}  // namespace game::battle
