#include <algorithm>

#include "engine/launch.h"
#include "engine_fixture.h"

namespace enginetest {
namespace {

using eng::KeyPhase;
using eng::TouchPhase;
using Strings = std::vector<std::string>;

// A knob that captures its touch and follows it along x, as the aim knob
// does, a fire button that notes its presses, and a row of push buttons.
class Controls : public EngineTest {
protected:
  Controls() {
    knob = engine.display.newRect(0, {70, 50}, {});
    knob->x = 430;
    knob->y = 300;
    knob->control = eng::ControlRole::Slider;
    knob->slideSpeed = 124.0 / 1.5;
    knob->onTouch = [this](const eng::TouchEvent& e) {
      if (e.phase == TouchPhase::Began) engine.input.setFocus(knob.get(), e.id);
      if (e.phase == TouchPhase::Moved) {
        knob->x = std::clamp(e.x, 306.0, 430.0);
        ++knobMoves;
      }
      if (e.phase != TouchPhase::Moved) note(std::string("knob ") + (e.phase == TouchPhase::Began ? "began" : "ended"));
      return true;
    };
    fire = engine.display.newRect(0, {70, 50}, {});
    fire->x = 50;
    fire->y = 295;
    fire->control = eng::ControlRole::HoldButton;
    fire->onTouch = [this](const eng::TouchEvent& e) {
      if (e.phase == TouchPhase::Began) note("fire pressed");
      if (e.phase == TouchPhase::Ended) note("fire released");
      return true;
    };
  }
  eng::Obj button(const std::string& name, double x, double y) {
    auto b = engine.display.newButton(0, "", "", {40, 40}, [this, name] { note(name + " acts"); });
    b->x = x;
    b->y = y;
    return b;
  }
  void key(const std::string& name, KeyPhase phase) { engine.controls.key(name, phase); }

  eng::Obj knob, fire;
  int knobMoves = 0;
};

TEST_F(Controls, HeldAimKeySweepsTheKnobOneUnitPerMoveEventAcrossItsTravelInAboutOneAndAHalfSeconds) {
  key("left", KeyPhase::Down);
  frames(46);  // about 1.5 s
  EXPECT_EQ(knob->x, 306) << "a full sweep reaches the far end";
  EXPECT_GE(knobMoves, 120);
  EXPECT_LE(knobMoves, 126);

  // At the end of its travel the knob turns back on the first event.
  key("left", KeyPhase::Up);
  key("d", KeyPhase::Down);
  frames(1);
  EXPECT_GT(knob->x, 306);
  key("d", KeyPhase::Up);
  EXPECT_EQ(log, (Strings{"0 knob began", "1533 knob ended", "1533 knob began", "1566 knob ended"}));
}

// Letting the aim go leaves the fire button held: the game itself starts the
// shots again along the new aim, whoever holds the aim and the fire.
TEST_F(Controls, ReleasingTheAimLeavesTheFireButtonHeld) {
  key("space", KeyPhase::Down);
  frames(3);
  key("right", KeyPhase::Down);
  frames(3);
  key("right", KeyPhase::Up);
  frames(3);
  key("space", KeyPhase::Up);
  EXPECT_EQ(log, (Strings{"0 fire pressed", "100 knob began", "200 knob ended", "300 fire released"}));
}

TEST_F(Controls, TwoFireControlsHoldOneFireButtonUntilBothLetGo) {
  key("ctrl", KeyPhase::Down);
  engine.controls.pad("righttrigger", 0.9);
  key("ctrl", KeyPhase::Up);
  EXPECT_EQ(log, (Strings{"0 fire pressed"}));
  engine.controls.pad("righttrigger", 0.4);  // still past the release point
  engine.controls.pad("righttrigger", 0.1);
  EXPECT_EQ(log, (Strings{"0 fire pressed", "0 fire released"}));
}

// The trigger presses fire at half way and lets go only under 0.3, so a
// finger resting between the two neither presses nor lets go.
struct TriggerTravel {
  const char* name;
  std::vector<double> values;
  Strings fire;
};

class Trigger : public Controls, public ::testing::WithParamInterface<TriggerTravel> {};

TEST_P(Trigger, PressesAtHalfWayAndLetsGoOnlyUnderThreeTenths) {
  for (double v : GetParam().values) engine.controls.pad("righttrigger", v);
  EXPECT_EQ(log, GetParam().fire);
}

INSTANTIATE_TEST_SUITE_P(
    Travels, Trigger,
    ::testing::Values(
        TriggerTravel{"RisingShortOfHalfWay", {0.1, 0.3, 0.49}, {}},
        TriggerTravel{"RisingToHalfWay", {0.3, 0.5}, {"0 fire pressed"}},
        TriggerTravel{"EasingBackBetweenTheTwo", {0.9, 0.49, 0.3}, {"0 fire pressed"}},
        TriggerTravel{"EasingBackUnderTheRelease", {0.9, 0.4, 0.29}, {"0 fire pressed", "0 fire released"}},
        TriggerTravel{"PulledAgainBetweenTheTwo", {0.9, 0.2, 0.45, 0.3}, {"0 fire pressed", "0 fire released"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Controls, UnpluggingTheControllerLeavesTheKnobWhereItIsAndLetsFireGo) {
  engine.controls.pad("leftx", -0.9);
  engine.controls.pad("a", 1);
  frames(10);
  const double x = knob->x;
  engine.controls.releaseAll();
  frames(10);
  EXPECT_EQ(knob->x, x);
  EXPECT_LT(x, 430);
  ASSERT_EQ(log.size(), 4U);
  EXPECT_EQ(log[2], "333 knob ended");
  EXPECT_EQ(log[3], "333 fire released");
}

TEST_F(Controls, WithoutAKnobTheArrowsMoveAFocusOverTheButtonsAndEnterPressesIt) {
  knob->removeSelf();
  fire->removeSelf();
  auto easy = button("easy", 240, 200);
  auto hard = button("hard", 240, 270);
  auto credits = button("credits", 450, 25);

  key("enter", KeyPhase::Down);  // the first press shows the focus only
  key("enter", KeyPhase::Up);
  EXPECT_TRUE(easy->focused) << "the button nearest the middle";
  key("down", KeyPhase::Down);
  EXPECT_TRUE(hard->focused);
  EXPECT_FALSE(easy->focused);
  key("down", KeyPhase::Down);
  EXPECT_TRUE(hard->focused) << "nothing further down";
  key("up", KeyPhase::Down);
  key("right", KeyPhase::Down);
  EXPECT_TRUE(credits->focused);

  key("space", KeyPhase::Down);
  EXPECT_TRUE(credits->pressed);
  key("space", KeyPhase::Up);
  engine.controls.pad("left", 1);  // not a control: nothing moves
  engine.controls.pad("a", 1);
  engine.controls.pad("a", 0);
  EXPECT_EQ(log, (Strings{"0 credits acts", "0 credits acts"}));
}

// A panel over the round (the pause menu): once its focus shows, the aim
// and fire keys move and press it instead of the knob and the fire button.
TEST_F(Controls, AShownFocusTakesTheAimAndFireKeysFromTheKnob) {
  auto resume = button("resume", 175, 173);
  auto reload = button("reload", 240, 173);
  key("enter", KeyPhase::Down);
  key("enter", KeyPhase::Up);
  ASSERT_TRUE(reload->focused);
  key("left", KeyPhase::Down);
  key("left", KeyPhase::Up);
  EXPECT_TRUE(resume->focused);
  key("space", KeyPhase::Down);
  key("space", KeyPhase::Up);
  resume->alpha = 0;  // the panel closes
  reload->alpha = 0;
  key("left", KeyPhase::Down);
  key("left", KeyPhase::Up);
  EXPECT_EQ(log, (Strings{"0 resume acts", "0 knob began", "0 knob ended"}));
}

TEST_F(Controls, ThePauseKeyTapsThePauseButton) {
  auto pause = button("pause", 460, 10);
  pause->control = eng::ControlRole::TapButton;
  key("p", KeyPhase::Down);
  EXPECT_TRUE(pause->pressed);
  key("p", KeyPhase::Up);
  engine.controls.pad("start", 1);
  engine.controls.pad("start", 0);
  EXPECT_EQ(log, (Strings{"0 pause acts", "0 pause acts"}));
}

// The pause menu's row: the first arrow, Enter or D-pad shows the focus on
// the button marked as the first focus, whichever is nearest the middle.
TEST_F(Controls, TheFirstKeyShowsTheMarkedFirstFocus) {
  knob->removeSelf();
  fire->removeSelf();
  for (const char* first : {"down", "enter", "left", "dpdown"}) {
    SCOPED_TRACE(first);
    auto resume = button("resume", 175, 173);
    auto reload = button("reload", 240, 173);
    resume->focusFirst = true;
    if (std::string(first) == "dpdown") {
      engine.controls.pad(first, 1);
      engine.controls.pad(first, 0);
    } else {
      key(first, KeyPhase::Down);
      key(first, KeyPhase::Up);
    }
    EXPECT_TRUE(resume->focused);
    EXPECT_FALSE(reload->focused);
    resume->removeSelf();
    reload->removeSelf();
  }
  EXPECT_TRUE(log.empty()) << "the first key presses nothing";
}

TEST_F(Controls, TabAndShiftTabWalkEveryButtonInReadingOrderAndWrap) {
  knob->removeSelf();
  fire->removeSelf();
  auto credits = button("credits", 450, 25);
  auto easy = button("easy", 240, 200);
  auto hard = button("hard", 240, 270);
  auto sound = button("sound", 30, 300);
  auto boardButton = button("board", 445, 302);  // a row a few units off line
  const std::vector<std::pair<std::string, eng::Obj>> buttons = {
      {"credits", credits}, {"easy", easy}, {"hard", hard}, {"sound", sound}, {"board", boardButton}};
  auto focusedName = [&] {
    for (const auto& [name, b] : buttons) {
      if (b->focused) return name;
    }
    return std::string("none");
  };
  Strings forward, back;
  for (int i = 0; i < 6; ++i) {
    key("tab", KeyPhase::Down);
    key("tab", KeyPhase::Up);
    forward.push_back(focusedName());
  }
  for (int i = 0; i < 6; ++i) {
    key("shift_tab", KeyPhase::Down);
    key("shift_tab", KeyPhase::Up);
    back.push_back(focusedName());
  }
  EXPECT_EQ(forward, (Strings{"easy", "hard", "sound", "board", "credits", "easy"}));
  EXPECT_EQ(back, (Strings{"credits", "board", "sound", "hard", "easy", "credits"}));
}

// P opens the menu through the pause button and, while the menu shows,
// presses its Continue; where the pause button is hidden (a quit prompt
// over the menu) the key does not reach the menu under it.
TEST_F(Controls, ThePauseKeyClosesTheMenuItOpened) {
  auto pause = button("pause", 460, 10);
  pause->control = eng::ControlRole::TapButton;
  auto resume = button("resume", 175, 173);
  resume->pauseKeyPresses = true;
  resume->alpha = 0;
  key("p", KeyPhase::Down);
  key("p", KeyPhase::Up);
  resume->alpha = 1;  // the menu opens
  key("p", KeyPhase::Down);
  key("p", KeyPhase::Up);
  engine.controls.pad("start", 1);
  engine.controls.pad("start", 0);
  pause->alpha = 0;
  key("p", KeyPhase::Down);
  key("p", KeyPhase::Up);
  EXPECT_EQ(log, (Strings{"0 pause acts", "0 resume acts", "0 resume acts"}));
}

// A text field over a screen of buttons (the name editor): it hears every
// key first, what it takes goes nowhere else, and a key that types drives
// no control while it is open.
TEST_F(Controls, AnOpenTextFieldHearsTheKeysFirstAndTheKeysThatTypeDriveNothing) {
  auto ok = button("ok", 240, 200);
  std::vector<bool> typing;
  engine.input.onTyping = [&typing](bool on) { typing.push_back(on); };
  engine.input.addKeyListener([this](const eng::KeyEvent& k) {
    note("listener " + k.name);
    return true;
  });
  std::string typed;
  const int field = engine.input.openTextField({
      .typed = [&typed](const std::string& text) { typed += text; },
      .key =
          [this](const eng::KeyEvent& k) {
            if (k.name != "backspace" && k.name != "back") return false;
            note("field " + k.name);
            return true;
          },
  });
  EXPECT_TRUE(engine.input.typing());
  engine.feed({.isText = true, .text = "Ann"});
  key("a", KeyPhase::Down);      // types: not the aim, not a listener's
  key("space", KeyPhase::Down);  // not fire
  key("space", KeyPhase::Up);    // a key let go still reaches the listeners
  key("backspace", KeyPhase::Down);
  engine.controls.pad("b", 1);
  key("down", KeyPhase::Down);  // the arrows still move the focus over the buttons
  EXPECT_TRUE(ok->focused);
  EXPECT_EQ(typed, "Ann");
  EXPECT_EQ(knob->x, 430);
  EXPECT_EQ(log, (Strings{"0 listener space", "0 field backspace", "0 field back", "0 listener down"}));

  engine.input.closeTextField(field);
  engine.feed({.isText = true, .text = "x"});  // no field: the text goes nowhere
  log.clear();
  key("enter", KeyPhase::Down);
  key("enter", KeyPhase::Up);
  EXPECT_EQ(log, (Strings{"0 listener enter", "0 ok acts", "0 listener enter"}));
  EXPECT_EQ(typed, "Ann");
  EXPECT_EQ(typing, (std::vector<bool>{true, false}));
}

// A screen over a panel: the buttons under it take no touch and no focus.
TEST_F(Controls, AShownModalGroupKeepsTouchesAndTheFocusToItself) {
  knob->removeSelf();
  fire->removeSelf();
  auto under = button("under", 240, 160);
  auto screen = engine.display.newGroup(0);
  screen->modal = true;
  auto mine = engine.display.newButton(
      0, "", "", {40, 40}, [this] { note("mine acts"); }, screen.get());
  mine->x = 240;
  mine->y = 250;
  key("up", KeyPhase::Down);
  EXPECT_TRUE(mine->focused);
  key("up", KeyPhase::Down);
  EXPECT_TRUE(mine->focused) << "the button under the screen is out of reach";
  engine.input.touch(TouchPhase::Began, 0, 240, 160);
  engine.input.touch(TouchPhase::Ended, 0, 240, 160);
  EXPECT_TRUE(log.empty());
  screen->alpha = 0;  // a modal group that does not show keeps nothing
  engine.input.touch(TouchPhase::Began, 0, 240, 160);
  engine.input.touch(TouchPhase::Ended, 0, 240, 160);
  EXPECT_EQ(log, (Strings{"0 under acts"}));
  (void)under;
}

TEST(InputScript, NamesKeysAndControllerControls) {
  std::vector<eng::InputEvent> script;
  std::string error;
  ASSERT_TRUE(eng::parseInputScript("5000 key space down\n6000 pad a down\n6100 pad leftx -0.8\n6200 pad a up\n",
                                    script, error))
      << error;
  ASSERT_EQ(script.size(), 4U);
  EXPECT_TRUE(script[0].isKey);
  EXPECT_EQ(script[0].key, "space");
  EXPECT_TRUE(script[1].isPad);
  EXPECT_EQ(script[1].padValue, 1);
  EXPECT_EQ(script[2].key, "leftx");
  EXPECT_EQ(script[2].padValue, -0.8);
  EXPECT_EQ(script[3].padValue, 0);
  for (const char* bad : {"1 pad a", "1 pad leftx 2", "1 pad leftx left"}) {
    EXPECT_FALSE(eng::parseInputScript(bad, script, error)) << bad;
  }
}

}  // namespace
}  // namespace enginetest
