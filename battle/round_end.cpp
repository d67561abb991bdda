#include "battle/round_end.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "battle/carriers.h"
#include "battle/firing.h"
#include "battle/level.h"
#include "battle/monsters.h"
#include "battle/panel_pop.h"
#include "battle/pause.h"
#include "engine/edges.h"

namespace game::battle {

namespace {

using eng::Obj;
using eng::Size;

constexpr double cx = Level::cx, cy = Level::cy;
const eng::Color kDarkGrey{51, 51, 51};
const eng::Color kGold{255, 204, 51};
constexpr double kButtonHalfGap = 27;  // from a result panel's middle to each of its two buttons

Obj place(const Obj& o, const char* name, double x, double y, double alpha) {
  o->name = name;
  o->x = x;
  o->y = y;
  o->alpha = alpha;
  return o;
}

Obj image(Level& lv, const char* name, const char* file, Size size, double x, double y, double alpha) {
  return place(lv.scene.image(file, size), name, x, y, alpha);
}

Obj text(Level& lv, const char* name, const std::string& s, double x, double y) {
  return place(lv.scene.text(s, "Digitalt.ttf", 18, kDarkGrey), name, x, y, 0);
}

Obj button(Level& lv, const char* name, const char* normal, const char* pressed, double x, void (*onRelease)(Level&)) {
  return place(lv.scene.button(normal, pressed, {39, 40}, [&lv, onRelease] { onRelease(lv); }), name, x, cy + 130, 0);
}

void hide(const Obj& o) {
  if (o) o->alpha = 0;
}

// The result screen shows times as minutes and seconds, "2:53".
std::string minutesAndSeconds(long long seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
  return text;
}

// The save row keeps a time as minutes with two decimals ("  1.47"), never
// more than 0.3 s away from the whole second it was made from. A text that
// is no such time is shown as it is.
std::string storedTimeShown(const std::string& stored) {
  char* end = nullptr;
  const double minutes = std::strtod(stored.c_str(), &end);
  if (end == stored.c_str() || !(minutes >= 0 && minutes < 1e9)) return stored;
  return minutesAndSeconds(std::llround(minutes * 60));
}

// The story panel of that number; in the tour, the guide's panel in its place.
Obj storyPanel(const Level& lv, int n) {
  if (lv.variant) return lv.variant->roundEndPanel(n);
  const Obj* panel = lv.timeline.storyPanels.find(n);
  return panel ? *panel : nullptr;
}

void popInStory(Level& lv, int n) {
  if (Obj p = storyPanel(lv, n)) popIn(lv, p, lv.variant ? 1 : lv.layers.resultPanelScale);
}

void popOutStory(Level& lv, int n) {
  if (Obj p = storyPanel(lv, n)) popOut(lv, p);
}

// The Tour's round end is silent.
void sound(Level& lv, const char* key) {
  if (lv.rules.roundEndSounds) lv.play(key);
}

void fadeIn(Level& lv, const Obj& o) {
  if (o) lv.tween(o, {.time = 900, .alpha = 1});
}

// Play and its sounds stop.
void freeze(Level& lv) {
  lv.spawning = false;
  lv.fireEnabled = false;
  hide(lv.aimKnob);
  hide(lv.fireButton);
  lv.firing = false;
  lv.engine.audio->stop(lv.pantingChannel);
  lv.cancelFootsteps();
  lv.engine.audio->stop(lv.footstepsChannel);
  stopGunLoop(lv);
  hide(lv.pause.pauseButton);
}

// The round's clocks and chains stop and the stage clears; a pause menu open
// at the end closes and its hold lifts: nothing is left for Continue to resume.
void stopRound(Level& lv) {
  lv.cancelRoundTicks();
  cancelShotTimers(lv);
  stopCarriers(lv);
  clearAllMonsters(lv);
  hidePauseMenu(lv);
  endStoryPanels(lv);
}

void slideBandsIn(Level& lv) {
  lv.tween(lv.result.letterboxTop, {.time = 900, .y = lv.T + 30});
  lv.tween(lv.result.letterboxBottom, {.time = 900, .y = lv.B - 30});
}

// The win's result screen, counted from the once-only part.
void winScreen(Level& lv) {
  RoundEnd& r = lv.result;
  lv.after(1000, [&lv] { lv.tween(lv.result.letterboxTop, {.time = 900, .y = lv.T + 30}); });
  lv.after(1000, [&lv] {
    sound(lv, "Winsound");
    lv.tween(lv.result.letterboxBottom, {.time = 900, .y = lv.B - 30});
  });
  lv.after(1200, [&lv] {
    sound(lv, "fireworks");
    fadeIn(lv, lv.result.winPanel);
  });
  lv.after(1200, [&lv, &r] {
    for (const Obj& o : {r.finalTimeText, r.bestTimeText, r.nextButton, r.reloadButton}) fadeIn(lv, o);
    if (r.newBest) fadeIn(lv, r.newBestText);
  });
  lv.after(2000, [&lv] { popInStory(lv, 7); });
  lv.after(3000, [&lv] { popInStory(lv, 9); });
  lv.after(12000, [&lv] {
    popOutStory(lv, 7);
    popOutStory(lv, 9);
  });
}

void loseScreen(Level& lv) {
  RoundEnd& r = lv.result;
  if (r.reloadButton && r.resultMenuButton) r.reloadButton->x = r.resultMenuButton->x + 2 * kButtonHalfGap;
  lv.after(1000, [&lv] { slideBandsIn(lv); });
  lv.after(1200, [&lv, &r] {
    for (const Obj& o : {r.failPanel, r.reloadButton, r.resultMenuButton}) fadeIn(lv, o);
  });
  lv.after(2000, [&lv] {
    sound(lv, "laugh");
    popInStory(lv, 6);
  });
  lv.after(12000, [&lv] { popOutStory(lv, 6); });
}

void removeAll(std::initializer_list<Obj*> objects) {
  for (Obj* o : objects) {
    if (*o) (*o)->removeSelf();
  }
}

}  // namespace

void buildResultObjects(Level& lv) {
  RoundEnd& r = lv.result;
  r.letterboxTop = image(lv, "letterboxTop", "back3.png", {1500, 150}, cx, lv.T - 150, 0.4);
  r.letterboxBottom = image(lv, "letterboxBottom", "back3.png", {1500, 150}, cx, lv.B + 150, 0.4);
  eng::pin(r.letterboxTop, eng::EdgeY::Top);
  eng::pin(r.letterboxBottom, eng::EdgeY::Bottom);
  r.winPanel = image(lv, "winPanel", lv.profile.winPanelImage, {262, 300}, cx, cy, 0);
  r.finalTimeText = text(lv, "finalTimeText", "0:00", cx + 30, cy + 17);
  r.bestTimeText = text(lv, "bestTimeText", "0:00", cx + 30, cy + 43.5);
  // Under the times, while BEST still shows the best from before this round.
  r.newBestText = place(lv.scene.text("NEW BEST!", "Digitalt.ttf", 15, kGold), "newBestText", cx, cy + 65, 0);
  r.failPanel = image(lv, "failPanel", "FailedBackEasy.png", {262, 300}, cx, cy, 0);
  // Each panel shows two buttons, centred under it: reload and next under a
  // win, menu and reload under a loss (reload takes its place as the screen comes).
  r.nextButton = button(lv, "nextButton", "nextbutton.png", "nextbuttonover.png", cx + kButtonHalfGap, resultMenuEvent);
  r.reloadButton = button(lv, "reloadButton", "reload.png", "reloadover.png", cx - kButtonHalfGap, resultReloadEvent);
  r.resultMenuButton =
      button(lv, "resultMenuButton", "menuButton.png", "menuButtonOver.png", cx - kButtonHalfGap, resultMenuEvent);
}

void showBestTime(Level& lv) {
  if (!lv.result.bestTimeText) return;
  // A stored best that is no time at all (damaged or edited) shows as a dash,
  // and so does the fresh save's 200 minutes: a stand-in that any win beats,
  // since no round lasts that long.
  constexpr double kFreshSaveBestMinutes = 200;
  const bool isBest = isUsableTime(lv.result.bestTime) && asNumber(lv.result.bestTime) < kFreshSaveBestMinutes;
  lv.engine.display.setText(*lv.result.bestTimeText, isBest ? storedTimeShown(*lv.result.bestTime) : "—");
}

void endRound(Level& lv, Outcome outcome) {
  if (!lv.round.end(outcome)) return;
  lv.engine.scenes.decided(lv.scene);
  freeze(lv);
  const bool won = outcome == Outcome::Won;
  const int seconds = lv.round.clockSeconds();
  if (won) {
    lv.result.finalTime = finalTime(seconds);
    if (lv.result.finalTimeText) lv.engine.display.setText(*lv.result.finalTimeText, minutesAndSeconds(seconds));
    if (lv.rules.submitsScore) lv.engine.services->setHighScore(lv.profile.leaderboardId, seconds);
  }
  stopRound(lv);
  if (lv.variant) lv.variant->roundEnded(lv);
  if (!won) {
    loseScreen(lv);
    return;
  }
  // The Tour's clock never runs: its zero time must not become the best
  // time, so a round that submits nothing stores nothing either.
  if (lv.rules.submitsScore && lv.app.saveStore)
    lv.result.newBest = lv.app.saveStore->recordWin(seconds, lv.result.bestTime);
  winScreen(lv);
}

void removeResultObjectsAtHide(Level& lv) {
  RoundEnd& r = lv.result;
  removeAll({&r.letterboxTop, &r.letterboxBottom, &r.winPanel, &r.finalTimeText, &r.bestTimeText, &r.newBestText});
}

void removeResultObjectsAtDestroy(Level& lv) {
  RoundEnd& r = lv.result;
  removeAll({&r.failPanel, &r.nextButton, &r.reloadButton, &r.resultMenuButton});
}

}  // namespace game::battle
