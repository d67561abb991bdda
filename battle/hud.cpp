/*
 * Shows the running numbers of a round and handles its two one-second ticks. buildHud makes the
 * objects once and keeps them in lv.hud; drawRound then rewrites the count, the clock and both
 * bars from lv.round. A tick changes the Round first and draws after, so the display keeps no
 * numbers of its own.
 */
#include "battle/hud.h"

#include <algorithm>
#include <string>

#include "battle/level.h"
#include "battle/round_end.h"

namespace game::battle {

namespace {

using eng::Obj;
using eng::Size;

constexpr double cx = Level::cx;
constexpr double kFullEnergy = Round::kFullEnergy;
constexpr double kEnergyLeftEdge = cx + 34;
// An object's x is its centre, so a bar that changes width must also move by half of it for its
// left edge to stay put.
constexpr double kKillBarLeftEdge = cx - 94, kKillBarFull = 76;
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

// A null text is skipped, so drawRound may be called before buildHud has run.
void setText(Level& lv, const Obj& o, const std::string& s) {
  if (o) lv.engine.display.setText(*o, s);
}

}  // namespace

void buildHud(Level& lv) {
  const double T = lv.T;
  Hud& h = lv.hud;
  h.diamondBarBack = image(lv, "diamondBarBack", "diobarback.png", {85, 28}, cx - 58, T + 22);
  // Matches what drawRound gives at zero diamonds: 1 wide, centred half a unit right of the left
  // edge.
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

void drawRound(Level& lv) {
  const Round& round = lv.round;
  Hud& h = lv.hud;
  setText(lv, h.diamondCount, std::to_string(round.diamonds()));
  // The gold fill behind the count is full at the target.
  if (h.killBar) {
    // Counts past the target are clamped, so the fill stops at 76. With 50 diamonds of 200 the
    // share is 0.25, the width 1 + 75 * 0.25 = 19.75 and x is cx - 94 + 9.875.
    const double share = std::clamp(double(round.diamonds()) / round.target(), 0.0, 1.0);
    h.killBar->width = 1 + (kKillBarFull - 1) * share;
    h.killBar->x = kKillBarLeftEdge + h.killBar->width / 2;
  }
  if (h.energyBar) {
    h.energyBar->width = round.energy();
    h.energyBar->x = kEnergyLeftEdge + round.energy() / 2;
  }
  setText(lv, h.clockText, std::to_string(round.clockSeconds()));
}

void energyTick(Level& lv) {
  lv.round.energyTick();
  // Drawn before the end check, so the bar already shows the energy on which an end is decided.
  drawRound(lv);
  endRound(lv, lv.round.due());
}

void clockTick(Level& lv) {
  lv.round.clockTick();
  drawRound(lv);
}

// The handles stay set after their objects are removed, so a later null check on them still
// passes.
void removeHud(Level& lv) {
  Hud& h = lv.hud;
  for (Obj* o : {&h.diamondBarBack, &h.killBar, &h.diamondBar, &h.diamondCount, &h.targetBoard, &h.targetText,
                 &h.clockText, &h.energyFrameBack, &h.energyBar, &h.energyFrame}) {
    if (*o) (*o)->removeSelf();
  }
}

void publishHud(const Level& lv, eng::StateDump& out) {
  out.set("energy", lv.round.energy());
  out.set("diamondCount", lv.round.diamonds());
  if (lv.hud.killBar) out.set("killBarWidth", lv.hud.killBar->width);
}

}  // namespace game::battle
