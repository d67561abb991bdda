#include "battle/pause.h"

#include "app/routes.h"
#include "battle/carriers.h"
#include "battle/level.h"
#include "battle/monsters.h"

namespace game::battle {

namespace {

using eng::Obj;
constexpr double cx = Level::cx, cy = Level::cy;

// The one-second timers that stand still while the round is paused.
const char* const kRoundTimers[] = {"PowerPlayActiveCountDown", "MaintimeLineCounterDown", "GameTimerMains"};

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

void SetAlpha(const Obj& o, double alpha) {
  if (o) o->alpha = alpha;
}

Obj MakeButton(Level& lv, const ButtonDef& d, double alpha) {
  Obj b = lv.scene.button(d.normal, d.pressed, d.size, [&lv, h = d.handler] { h(lv); });
  b->name = d.name;
  b->x = d.x;
  b->y = d.y;
  b->alpha = alpha;
  return b;
}

Obj MakePanel(Level& lv, const char* name, const char* file, eng::Size size) {
  Obj p = lv.scene.image(file, size);
  p->name = name;
  p->x = cx;
  p->y = cy;
  p->alpha = 0;
  return p;
}

void ShowPauseMenu(Level& lv, double alpha) {
  SetAlpha(lv.pause.pauseMenuPanel, alpha);
  for (int i = 1; i <= lv.pause.pauseMenuButtons.size(); ++i) SetAlpha(lv.pause.pauseMenuButtons[i], alpha);
}

void ShowQuitPanel(Level& lv, double alpha) {
  SetAlpha(lv.pause.quitPanel, alpha);
  for (int i = 1; i <= lv.pause.quitPromptButtons.size(); ++i) SetAlpha(lv.pause.quitPromptButtons[i], alpha);
}

// Stops the round's clocks and its sources of new danger; what is already
// under way (flights, crossings, shots) goes on.
void PauseRound(Level& lv) {
  lv.paused = true;
  lv.spawning = false;
  for (const char* key : kRoundTimers) {
    if (lv.levelTimers.has(key)) lv.levelTimers.pause(key);
  }
}

void ResumeRound(Level& lv) {
  lv.paused = false;
  BombDownAction(lv);
  BombDownActionTwo(lv);
  lv.spawning = true;
  EnamyLeftSide(lv);
  EnamyRightSide(lv);
  for (const char* key : kRoundTimers) {
    if (lv.levelTimers.has(key)) lv.levelTimers.resume(key);
  }
}

// Reload, menu and next buttons leave the level once at most. The route
// purges the hidden scenes and waits 1000 ms (the Tour's reload only waits).
void Leave(Level& lv, Way way) {
  if (lv.leavingScene) return;
  lv.leavingScene = true;
  if (lv.rules.levelPauseMenu) lv.play("ButtonTap");
  follow(lv.scene, way);
}

}  // namespace

void PauseButtonEvent(Level& lv) {
  ShowPauseMenu(lv, 1);
  PauseRound(lv);
}

void ContinueButtonEvent(Level& lv) {
  ShowPauseMenu(lv, 0);
  ResumeRound(lv);
}

void ReloadButtonEvent(Level& lv) { Leave(lv, Way::Reload); }

void MenuButtonEvent(Level& lv) {
  if (!lv.rules.levelPauseMenu) return;  // the Tour's menu button has no action
  Leave(lv, Way::Menu);
}

void ResultReloadEvent(Level& lv) { Leave(lv, lv.rules.levelPauseMenu ? Way::Reload : Way::Again); }

void ResultMenuEvent(Level& lv) { Leave(lv, Way::Menu); }

void ShowQuitPrompt(Level& lv) {
  lv.quitPromptShown = true;
  ShowQuitPanel(lv, 1);
  SetAlpha(lv.pause.pauseButton, 0);
  PauseRound(lv);
}

void CloseButtonEvent(Level& lv) {
  lv.backKeyArmed = true;
  lv.quitPromptShown = false;
  ShowQuitPanel(lv, 0);
  // After a round end the prompt only closes: nothing of the round comes back.
  if (!lv.winPending || !lv.losePending) return;
  SetAlpha(lv.pause.pauseButton, 1);
  ResumeRound(lv);
}

void DoneButtonEvent(Level& lv) { follow(lv.scene, Way::Quit); }

bool BackKeyHandler(Level& lv, const eng::KeyEvent& event) {
  if (!lv.keyHandlerActive) return false;
  if (event.name == "back" && event.phase == eng::KeyPhase::Up && !lv.quitPromptShown && lv.backKeyArmed) {
    ShowQuitPrompt(lv);
    lv.backKeyArmed = false;
  }
  return true;
}

void BuildPauseObjects(Level& lv) {
  PauseMenu& p = lv.pause;
  p.pauseButton = MakeButton(
      lv, {"pauseButton", "pausebutton.png", "pausebuttonover.png", {20, 21}, lv.R - 20, lv.T + 10, PauseButtonEvent},
      1);
  p.pauseMenuPanel = MakePanel(lv, "pauseMenuPanel", "pauseMenu.png", {250, 113});
  // clang-format off
  const ButtonDef menu[] = {
    {"pauseMenuButtons[1]", "ContinueButton.png", "ContinueOverButton.png", {44, 44}, cx - 65, cy + 13, ContinueButtonEvent},
    {"pauseMenuButtons[2]", "reload.png",         "reloadover.png",         {44, 44}, cx,      cy + 13, ReloadButtonEvent},
    {"pauseMenuButtons[3]", "menuButton.png",     "menuButtonOver.png",     {44, 44}, cx + 68, cy + 13, MenuButtonEvent},
  };
  // clang-format on
  for (int i = 1; i <= 3; ++i) p.pauseMenuButtons[i] = MakeButton(lv, menu[i - 1], 0);
  p.quitPanel = MakePanel(lv, "quitPanel", "QuitePanel.png", {230, 131});
  // clang-format off
  const ButtonDef prompt[] = {
    {"quitPromptButtons[1]", "CloseButton.png", "CloseButtonOver.png", {45, 46}, cx - 36, cy + 43, CloseButtonEvent},
    {"quitPromptButtons[2]", "DoneButton.png",  "DoneButtonOver.png",  {45, 46}, cx + 33, cy + 42, DoneButtonEvent},
  };
  // clang-format on
  for (int i = 1; i <= 2; ++i) p.quitPromptButtons[i] = MakeButton(lv, prompt[i - 1], 0);
}

void RemovePauseObjects(Level& lv) {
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
