/*
 * Feeds made-up touches and keys straight into the engine's input and checks who hears them, in
 * what order, and when a button acts. Squares note their touches in the fixture's log, so one
 * comparison covers both the receivers and their order. Input is delivered without running a
 * frame, which is why the touch entries are stamped 0. The later fixtures build on the first:
 * Buttons adds a button that counts its releases, and HeldObjectGoes hides or removes objects
 * while fingers are on them.
 */
#include <functional>

#include "engine_fixture.h"

namespace enginetest {
namespace {

using Strings = std::vector<std::string>;
using eng::TouchPhase;

class Input : public EngineTest {
protected:
  // A 100 x 100 square centred on (x, y) that notes its touches and
  // answers `handles`.
  eng::Obj square(const std::string& name, double x, double y, bool handles = true) {
    auto o = engine.display.newRect(0, {100, 100}, {});
    o->name = name;
    o->x = x;
    o->y = y;
    // Captures the name and the answer by value, since the handler is called long after square()
    // has returned.
    o->onTouch = [this, name, handles](const eng::TouchEvent& e) {
      // Indexed by the phase's number, so the order must match eng::TouchPhase.
      static const char* kPhase[] = {"began", "moved", "ended", "cancelled"};
      note(name + " " + kPhase[int(e.phase)]);
      return handles;
    };
    return o;
  }
  void touch(TouchPhase phase, double x, double y, int id = 0) { engine.input.touch(phase, id, x, y); }
};

// The squares reach from 50 to 150, 70 to 170 and 90 to 190 across, so x = 130 lies on all three
// and only their order and visibility decide. Objects made later are in front. The changes add up:
// the front square stays at alpha 0 after the second step.
TEST_F(Input, HitTestRunsFrontToBackOnVisibleObjectsUntilOneHandlesIt) {
  auto back = square("back", 100, 100);
  auto middle = square("middle", 120, 100, false);
  auto front = square("front", 140, 100);
  touch(TouchPhase::Began, 130, 100);
  EXPECT_EQ(log, (Strings{"0 front began"}));

  log.clear();
  front->alpha = 0;  // takes no touches
  touch(TouchPhase::Began, 130, 100);
  EXPECT_EQ(log, (Strings{"0 middle began", "0 back began"})) << "an unhandled touch goes on";

  log.clear();
  back->toFront();
  touch(TouchPhase::Began, 130, 100);
  EXPECT_EQ(log, (Strings{"0 back began"}));

  log.clear();
  auto group = engine.display.newGroup(0);
  // Inserting the square moves it into the group. Its own alpha is still 1, so only the group's
  // alpha keeps it from the touch.
  engine.display.insert(*group, back);
  group->alpha = 0;  // hides its children too
  touch(TouchPhase::Began, 130, 100);
  touch(TouchPhase::Began, 400, 300);  // on nothing
  EXPECT_EQ(log, (Strings{"0 middle began"}));
}

// Unrotated, the bar reaches from 150 to 250 across and from 90 to 110 down. Doubling xScale
// widens it to 100 to 300, so 290 hits and 310 misses. Turned by 90 degrees it covers 190 to 210
// across and 50 to 150 down, so (200, 140) hits. A scale of -1 mirrors the bar and must leave it
// as easy to hit as before.
TEST_F(Input, HitTestFollowsPositionScaleAndRotation) {
  struct Case {
    double scale, rotation, x, y;
    bool hit;
  };
  const Case cases[] = {
      {1, 0, 245, 100, true},  {1, 0, 251, 100, false}, {2, 0, 290, 100, true},  {2, 0, 310, 100, false},
      {1, 90, 200, 140, true}, {1, 90, 240, 90, false}, {-1, 0, 245, 100, true},
  };
  auto bar = engine.display.newRect(0, {100, 20}, {});
  bar->x = 200;
  bar->y = 100;
  bool hit = false;
  // The assignment is also the return value: it records the hit and reports the touch as handled.
  bar->onTouch = [&](const eng::TouchEvent&) { return hit = true; };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "scale " << c.scale << " rotation " << c.rotation << " at " << c.x << ","
                                      << c.y);
    bar->xScale = c.scale;
    bar->rotation = c.rotation;
    hit = false;
    touch(TouchPhase::Began, c.x, c.y);
    EXPECT_EQ(hit, c.hit);
  }
}

TEST_F(Input, FocusSendsTheRestOfATouchToOneObjectUntilReleased) {
  auto pad = square("pad", 100, 100);
  auto other = square("other", 300, 100);
  // The square's own handler is copied into base before the new one replaces it, so touches are
  // still noted. The start position must stay at 100 however far the finger moves.
  pad->onTouch = [&, base = pad->onTouch](const eng::TouchEvent& e) {
    if (e.phase == TouchPhase::Began) engine.input.setFocus(pad.get(), e.id);
    EXPECT_EQ(e.target, pad.get());
    EXPECT_EQ(e.xStart, 100);
    return base(e);
  };
  touch(TouchPhase::Began, 100, 100);
  EXPECT_EQ(engine.input.focus(), pad.get());
  touch(TouchPhase::Moved, 300, 100);  // over the other square
  touch(TouchPhase::Moved, 400, 300);  // over nothing
  // From here the touch goes by position again, so the other square hears it although it began on
  // the pad.
  engine.input.setFocus(nullptr);
  touch(TouchPhase::Moved, 300, 100);
  touch(TouchPhase::Ended, 300, 100);
  EXPECT_EQ(log, (Strings{"0 pad began", "0 pad moved", "0 pad moved", "0 other moved", "0 other ended"}));
  EXPECT_EQ(engine.input.focus(), nullptr);
}

// Finger 1 is held by the pad and finger 2 is not, so each goes its own way. The pad hears finger
// 1 end while it is over the other square, and that end also releases the focus: the stray move
// afterwards finds its receiver by position.
TEST_F(Input, FocusIsPerTouchAndEndsWithTheTouch) {
  auto pad = square("pad", 100, 100);
  pad->onTouch = [&, base = pad->onTouch](const eng::TouchEvent& e) {
    if (e.phase == TouchPhase::Began) engine.input.setFocus(pad.get(), e.id);
    return base(e);
  };
  // The returned handle is dropped; the display keeps the square, which goes on taking touches.
  square("other", 300, 100);
  touch(TouchPhase::Began, 100, 100, 1);
  touch(TouchPhase::Began, 300, 100, 2);
  touch(TouchPhase::Moved, 300, 100, 1);
  touch(TouchPhase::Ended, 300, 100, 1);
  EXPECT_EQ(engine.input.focus(1), nullptr);
  touch(TouchPhase::Moved, 300, 100, 1);  // a stray event of the ended touch
  EXPECT_EQ(log, (Strings{"0 pad began", "0 other began", "0 pad moved", "0 pad ended", "0 other moved"}));
}

class Buttons : public Input {
protected:
  int released = 0;
  // The asset folder of the tests is empty, so the button's size comes from the numbers given here
  // and not from its pictures. Centred on (100, 100), it reaches from 50 to 150 across and from 80
  // to 120 down.
  eng::Obj button = engine.display.newButton(0, "up.png", "down.png", {100, 40}, [this] { ++released; });
  void SetUp() override {
    button->x = 100;
    button->y = 100;
  }
};

// The button follows its touch even while the finger is off it, so sliding back presses it again.
// The action waits for the end of the touch.
TEST_F(Buttons, ActWhenATouchThatBeganOnThemEndsOnThem) {
  touch(TouchPhase::Began, 100, 100);
  EXPECT_TRUE(button->pressed);
  touch(TouchPhase::Moved, 300, 100);
  EXPECT_FALSE(button->pressed) << "shows its normal art while the touch is off it";
  touch(TouchPhase::Moved, 110, 100);
  EXPECT_TRUE(button->pressed);
  EXPECT_EQ(released, 0);
  touch(TouchPhase::Ended, 110, 100);
  EXPECT_EQ(released, 1);
  EXPECT_FALSE(button->pressed);
}

// Two ways to call off a press: lifting the finger elsewhere, and a cancelled touch, which does
// not count even when it is on the button.
TEST_F(Buttons, DoNothingWhenTheTouchEndsElsewhere) {
  touch(TouchPhase::Began, 100, 100);
  touch(TouchPhase::Moved, 300, 100);
  touch(TouchPhase::Ended, 300, 100);
  touch(TouchPhase::Began, 100, 100);
  touch(TouchPhase::Cancelled, 100, 100);
  EXPECT_EQ(released, 0);
  EXPECT_FALSE(button->pressed);
}

// The pad does not handle or hold the touch, so its later events can reach the button by position.
// Having seen no Began, the button must ignore them.
TEST_F(Buttons, IgnoreATouchThatBeganElsewhere) {
  auto pad = square("pad", 300, 100, false);
  touch(TouchPhase::Began, 300, 100);
  touch(TouchPhase::Moved, 100, 100);
  EXPECT_FALSE(button->pressed);
  touch(TouchPhase::Ended, 100, 100);
  EXPECT_EQ(released, 0);
}

TEST_F(Buttons, AtAlphaZeroTakeNoTouches) {
  auto under = square("under", 100, 100);
  button->alpha = 0;
  touch(TouchPhase::Began, 100, 100);
  touch(TouchPhase::Ended, 100, 100);
  EXPECT_EQ(released, 0);
  EXPECT_EQ(log, (Strings{"0 under began", "0 under ended"}));
}

// A touch held on something that is hidden or removed is over for it: a
// button does not act when the finger lifts, and a handler that holds the
// touch hears Cancelled, never Ended, and nothing after.
struct Gone {
  // Becomes the end of the test's name, so it has to be unique among the rows and made of letters,
  // digits or underscores.
  const char* how;
  // Makes the held objects go; it is given the group that contains both of them.
  std::function<void(eng::Display&, eng::Obj&)> make;
  // A hidden holder is told that its touch is cancelled; a removed one is not called again at all.
  bool hearsCancel;
};

class HeldObjectGoes : public Buttons, public ::testing::WithParamInterface<Gone> {};

TEST_P(HeldObjectGoes, ButtonDoesNotActAndAHolderHearsCancelled) {
  auto holder = square("holder", 300, 100);
  holder->onTouch = [&, base = holder->onTouch](const eng::TouchEvent& e) {
    if (e.phase == TouchPhase::Began) engine.input.setFocus(holder.get(), e.id);
    return base(e);
  };
  // Button and holder share a group, so one change takes both away while a finger is on each.
  auto group = engine.display.newGroup(0);
  engine.display.insert(*group, button);
  engine.display.insert(*group, holder);
  touch(TouchPhase::Began, 100, 100, 1);  // two fingers, one on each
  touch(TouchPhase::Began, 300, 100, 2);
  GetParam().make(engine.display, group);
  // The events that follow must neither reach the holder nor make the button act.
  touch(TouchPhase::Moved, 300, 100, 2);
  touch(TouchPhase::Ended, 100, 100, 1);
  touch(TouchPhase::Ended, 300, 100, 2);
  EXPECT_EQ(released, 0);
  EXPECT_FALSE(button->pressed);
  const Strings heard =
      GetParam().hearsCancel ? Strings{"0 holder began", "0 holder cancelled"} : Strings{"0 holder began"};
  EXPECT_EQ(log, heard);
  EXPECT_EQ(engine.input.focus(2), nullptr);

  // Shown again, both take new touches as before.
  if (group->removed()) return;
  group->alpha = 1;
  // One row hid the children and another the group, so both are restored whatever the row did.
  for (auto* o : {button.get(), holder.get()}) o->alpha = 1;
  touch(TouchPhase::Began, 100, 100, 1);
  touch(TouchPhase::Ended, 100, 100, 1);
  EXPECT_EQ(released, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, HeldObjectGoes,
    ::testing::Values(Gone{"ItsAlphaGoesToZero",
                           [](eng::Display&, eng::Obj& g) {
                             // Hides the objects one by one and leaves their group visible, unlike
                             // the next row.
                             for (const eng::Obj& o : g->children()) o->alpha = 0;
                           },
                           true},
                      Gone{"ItsGroupIsHidden", [](eng::Display&, eng::Obj& g) { g->alpha = 0; }, true},
                      Gone{"ItIsRemoved", [](eng::Display& d, eng::Obj& g) { d.remove(*g); }, false}),
    [](const auto& info) { return std::string(info.param.how); });

// Listeners run in the order they were added, and key() returns whether one of them handled the
// key. "b" stops at the first listener; "c" passes it, but the second is gone by then.
TEST_F(Input, KeyListenersRunUntilOneHandlesTheKey) {
  Strings heard;
  bool firstHandles = false;
  int second = 0;
  engine.input.addKeyListener([&](const eng::KeyEvent& e) {
    heard.push_back("first " + e.name);
    return firstHandles;
  });
  second = engine.input.addKeyListener([&](const eng::KeyEvent& e) {
    heard.push_back("second " + e.name);
    return false;
  });
  EXPECT_FALSE(engine.input.key("a", eng::KeyPhase::Down));
  firstHandles = true;
  EXPECT_TRUE(engine.input.key("b", eng::KeyPhase::Down));
  firstHandles = false;
  engine.input.removeKeyListener(second);
  EXPECT_FALSE(engine.input.key("c", eng::KeyPhase::Up));
  EXPECT_EQ(heard, (Strings{"first a", "second a", "first b", "first c"}));
}

// The first listener removes the second while the key is being delivered, so the delivery must not
// work from a list fixed at the start. It captures second by reference, because the number is
// known only after both are added.
TEST_F(Input, ListenerRemovedByAnEarlierOneIsNotCalled) {
  int second = 0, calls = 0;
  engine.input.addKeyListener([&](const eng::KeyEvent&) {
    engine.input.removeKeyListener(second);
    return false;
  });
  second = engine.input.addKeyListener([&](const eng::KeyEvent&) { return ++calls, true; });
  EXPECT_FALSE(engine.input.key("back", eng::KeyPhase::Down));
  EXPECT_EQ(calls, 0);
}

// The key must be "back", coming up, and unhandled. Each of the first three calls misses one of
// these, and none of them ends the application.
TEST_F(Input, UnhandledBackKeyEndsTheApplicationWhenItComesUp) {
  bool handle = true;
  engine.input.addKeyListener([&](const eng::KeyEvent&) { return handle; });
  engine.input.key("back", eng::KeyPhase::Up);
  handle = false;
  engine.input.key("back", eng::KeyPhase::Down);
  engine.input.key("menu", eng::KeyPhase::Up);
  EXPECT_FALSE(engine.system.exitRequested());
  // Moves the clock off zero, so the exit event shows the time at which it happened.
  engine.runUntil(100);
  engine.input.key("back", eng::KeyPhase::Up);
  EXPECT_TRUE(engine.system.exitRequested());
  EXPECT_EQ(engine.events.lines(), (Strings{"100 exit"}));
  engine.runUntil(1000);
  EXPECT_EQ(now(), 100) << "no frame runs after the end";
}

}  // namespace
}  // namespace enginetest
