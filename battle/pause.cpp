#include "battle/pause.h"

#include "app/routes.h"
#include "battle/level.h"
#include "battle/monsters.h"
#include "battle/round_end.h"
#include "engine/edges.h"

namespace game::battle {

namespace {

using eng::Obj;
constexpr double cx = Level::cx, cy = Level::cy;

// A push button of the pause menu or the quit prompt. Offsets are from cx
// and cy unless `x`, `y` are given as they are.
struct ButtonDef {
  const char* name;
  const char* normal;
  const char* pressed;
  eng::Size size;
  double x, y;
  void (*handler)(Level&);
};

void setAlpha(const Obj& o, double alpha) {
  if (o) o->alpha = alpha;
}

Obj makeButton(Level& lv, const ButtonDef& d, double alpha) {
  Obj b = lv.scene.button(d.normal, d.pressed, d.size, [&lv, h = d.handler] { h(lv); });
  b->name = d.name;
  b->x = d.x;
  b->y = d.y;
  b->alpha = alpha;
  return b;
}

Obj makePanel(Level& lv, const char* name, const char* file, eng::Size size) {
  Obj p = lv.scene.image(file, size);
  p->name = name;
  p->x = cx;
  p->y = cy;
  p->alpha = 0;
  return p;
}

void showPauseMenu(Level& lv, double alpha) {
  setAlpha(lv.pause.pauseMenuPanel, alpha);
  for (int i = 1; i <= lv.pause.pauseMenuButtons.size(); ++i) setAlpha(lv.pause.pauseMenuButtons[i], alpha);
}

void showQuitPanel(Level& lv, double alpha) {
  setAlpha(lv.pause.quitPanel, alpha);
  for (int i = 1; i <= lv.pause.quitPromptButtons.size(); ++i) setAlpha(lv.pause.quitPromptButtons[i], alpha);
}

// A pause is a freeze: the level's own time stands still (every timer and
// tween it started, its sprites) and the physics stops, so monsters, carriers
// and their hit checks, shots, the ticks, the timeline and the story panels
// all wait where they are. The Continue takes the round up on the very step
// it was held at; a round played with a pause is the round played without
// it, later by the pause's length. A second pause while paused does nothing.
void pauseRound(Level& lv) {
  if (lv.round.paused) return;
  lv.round.paused = true;
  lv.engine.clock.hold(lv.scene.id());
  lv.engine.physics.stop();
}

void resumeRound(Level& lv) {
  if (!lv.round.paused) return;
  lv.round.paused = false;
  lv.engine.clock.release(lv.scene.id());
  lv.engine.physics.start();
}

// Reload, menu and next buttons leave the level once at most. The route
// purges the hidden scenes and waits 1000 ms (the Tour's reload only waits).
void leave(Level& lv, Way way) {
  if (lv.pause.leavingScene) return;
  lv.pause.leavingScene = true;
  if (lv.rules.levelPauseMenu) lv.play("ButtonTap");
  follow(lv.scene, way);
}

}  // namespace

void pauseButtonEvent(Level& lv) {
  if (lv.round.ended()) return;
  showPauseMenu(lv, 1);
  pauseRound(lv);
}

void continueButtonEvent(Level& lv) {
  if (lv.round.ended()) return;  // the round's end has closed the menu for good
  showPauseMenu(lv, 0);
  resumeRound(lv);
}

// At the round end the menu closes and the round's hold lifts, so that the
// result screen runs.
void hidePauseMenu(Level& lv) {
  showPauseMenu(lv, 0);
  resumeRound(lv);
}

void reloadButtonEvent(Level& lv) { leave(lv, Way::Reload); }

void menuButtonEvent(Level& lv) {
  if (!lv.rules.levelPauseMenu) return;  // the Tour's menu button has no action
  leave(lv, Way::Menu);
}

void resultReloadEvent(Level& lv) { leave(lv, lv.rules.levelPauseMenu ? Way::Reload : Way::Again); }

void resultMenuEvent(Level& lv) { leave(lv, Way::Menu); }

void showQuitPrompt(Level& lv) {
  lv.pause.quitPromptShown = true;
  lv.engine.controls.focus().clear();  // the focus starts anew on the prompt, not on the menu under it
  // Over a round that has ended there is nothing left to lose.
  if (lv.pause.quitPanel) lv.pause.quitPanel->image = lv.round.ended() ? "QuitePanelEnded.png" : "QuitePanel.png";
  showQuitPanel(lv, 1);
  setAlpha(lv.pause.pauseButton, 0);
  pauseRound(lv);
}

void closeButtonEvent(Level& lv) {
  lv.pause.backKeyArmed = true;
  lv.pause.quitPromptShown = false;
  showQuitPanel(lv, 0);
  // After a round end the prompt only closes, and the result screen goes on.
  if (lv.round.ended()) {
    resumeRound(lv);
    return;
  }
  showPauseMenu(lv, 0);  // a pause menu under the prompt closes with it
  setAlpha(lv.pause.pauseButton, 1);
  resumeRound(lv);
}

void doneButtonEvent(Level& lv) { follow(lv.scene, Way::Quit); }

bool backKeyHandler(Level& lv, const eng::KeyEvent& event) {
  if (!lv.pause.keyHandlerActive) return false;
  if (event.name == "back" && event.phase == eng::KeyPhase::Up && !lv.pause.quitPromptShown && lv.pause.backKeyArmed) {
    showQuitPrompt(lv);
    lv.pause.backKeyArmed = false;
  }
  return true;
}

void buildPauseObjects(Level& lv) {
  PauseMenu& p = lv.pause;
  p.pauseButton = makeButton(
      lv, {"pauseButton", "pausebutton.png", "pausebuttonover.png", {20, 21}, lv.R - 20, lv.T + 10, pauseButtonEvent},
      1);
  p.pauseButton->control = eng::ControlRole::TapButton;
  eng::pin(p.pauseButton, eng::EdgeX::Right, eng::EdgeY::Top);
  p.pauseMenuPanel = makePanel(lv, "pauseMenuPanel", "pauseMenu.png", {250, 113});
  // clang-format off
  const ButtonDef menu[] = {
    {"pauseMenuButtons[1]", "ContinueButton.png", "ContinueOverButton.png", {44, 44}, cx - 65, cy + 13, continueButtonEvent},
    {"pauseMenuButtons[2]", "reload.png",         "reloadover.png",         {44, 44}, cx,      cy + 13, reloadButtonEvent},
    {"pauseMenuButtons[3]", "menuButton.png",     "menuButtonOver.png",     {44, 44}, cx + 68, cy + 13, menuButtonEvent},
  };
  // clang-format on
  for (int i = 1; i <= 3; ++i) p.pauseMenuButtons[i] = makeButton(lv, menu[i - 1], 0);
  // The keys start on Continue, never on the reload beside it, and the
  // pause key closes the menu it opened.
  p.pauseMenuButtons[1]->focusFirst = true;
  p.pauseMenuButtons[1]->pauseKeyPresses = true;
  p.quitPanel = makePanel(lv, "quitPanel", "QuitePanel.png", {230, 131});
  // A tap on the prompt's text must not reach the pause menu's Reload under it.
  p.quitPanel->modal = true;
  // clang-format off
  const ButtonDef prompt[] = {
    {"quitPromptButtons[1]", "CloseButton.png", "CloseButtonOver.png", {45, 46}, cx - 36, cy + 43, closeButtonEvent},
    {"quitPromptButtons[2]", "DoneButton.png",  "DoneButtonOver.png",  {45, 46}, cx + 33, cy + 42, doneButtonEvent},
  };
  // clang-format on
  for (int i = 1; i <= 2; ++i) p.quitPromptButtons[i] = makeButton(lv, prompt[i - 1], 0);
  p.quitPromptButtons[1]->focusFirst = true;  // Close: a stray Enter keeps the game
}

void removePauseObjects(Level& lv) {
  PauseMenu& p = lv.pause;
  for (Obj* o : {&p.pauseButton, &p.pauseMenuPanel, &p.quitPanel}) {
    if (*o) (*o)->removeSelf();
  }
  for (List<Obj>* list : {&p.pauseMenuButtons, &p.quitPromptButtons}) {
    for (int i = 1; i <= list->size(); ++i) {
      if (Obj& o = (*list)[i]) o->removeSelf();
    }
  }
}

}  // namespace game::battle
