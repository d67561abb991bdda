#include <cmath>
#include <optional>

#include "menus_fixture.h"

namespace menutest {
namespace {

constexpr double cx = eng::StageFrame::cx, cy = eng::StageFrame::cy;

// ---- Layout ----

struct Placed {
  const char* name;
  double x, y, w, h;  // w, h of 0: natural size, not checked
};

// The objects in their drawing order, on a window wider than the stage
// (L -101.3, R 581.3) and on a taller one (T -40, B 360).
TEST_F(Menus, BuildsTheObjectsInOrderAtTheScreenEdges) {
  for (auto [w, h] : {std::pair{1280, 600}, std::pair{960, 800}}) {
    start(w, h);
    const eng::StageFrame& f = engine->stage;
    const Placed expected[] = {
        {"menuBackdrop", (f.L + f.R) / 2, (f.T + f.B) / 2, 0, 0},  // its size: the next test
        {"menuClouds", cx, f.T + 180, 0, 0},
        {"menuMountains", cx, f.B - 120, 0, 0},
        {"menuFloorBack", cx, f.B - 120, 0, 0},
        {"menuFloorFront", cx, f.B - 15, 0, 0},
        {"easyButton", cx, cy + 40, 154, 51},
        {"hardButton", cx, cy + 110, 154, 51},
        {"leaderboardButton", f.L + 30, f.B - 25, 40, 41},
        {"soundOnButton", f.R - 30, f.B - 25, 40, 41},
        {"soundOffButton", f.R - 30, f.B - 25, 40, 41},
        {"creditsButton", f.R - 30, f.T + 25, 40, 41},
        {"menuLogo", cx, f.T + 80, 250, 116},
    };
    std::vector<std::string> drawn;
    for (eng::DisplayObject* o : engine->display.frontToBack()) {
      if (o->owner == sceneId() && !o->name.empty()) drawn.insert(drawn.begin(), o->name);
    }
    ASSERT_EQ(drawn.size(), std::size(expected)) << w << "x" << h;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      const Placed& p = expected[i];
      SCOPED_TRACE(std::string(p.name) + " at " + std::to_string(w) + "x" + std::to_string(h));
      EXPECT_EQ(drawn[i], p.name);
      const eng::DisplayObject* o = obj(p.name);
      EXPECT_DOUBLE_EQ(o->x, p.x);
      EXPECT_DOUBLE_EQ(o->y, p.y);
      if (p.w > 0) {
        EXPECT_DOUBLE_EQ(o->width, p.w);
        EXPECT_DOUBLE_EQ(o->height, p.h);
      }
    }
    EXPECT_EQ(obj("menuBackdrop")->parent(), &engine->scenes.scene("menu")->view()) << "beneath everything";
    EXPECT_EQ(obj("soundOnButton")->alpha, 1);
    EXPECT_EQ(obj("soundOffButton")->alpha, 0);
  }
}

// The backdrop covers the visible screen at the picture's own shape, centred, on a wide, a
// tall and a phone's upright screen, and again after the window changes shape.
TEST_F(Menus, TheBackdropCoversTheScreenAtItsOwnShape) {
  const auto expectCovered = [&](const char* when) {
    SCOPED_TRACE(when);
    const eng::StageFrame& f = engine->stage;
    const eng::DisplayObject* backdrop = obj("menuBackdrop");
    const eng::Size art = engine->assets.imageSize("MenuBackground/layer_01_1920 x 1080.png");
    EXPECT_NEAR(backdrop->width * art.h, backdrop->height * art.w, 1e-6) << "stretched";
    EXPECT_GE(backdrop->width, f.R - f.L - 1e-9);
    EXPECT_GE(backdrop->height, f.B - f.T - 1e-9);
    EXPECT_TRUE(std::abs(backdrop->width - (f.R - f.L)) < 1e-9 || std::abs(backdrop->height - (f.B - f.T)) < 1e-9)
        << "larger than it needs to be";
    EXPECT_DOUBLE_EQ(backdrop->x, (f.L + f.R) / 2);
    EXPECT_DOUBLE_EQ(backdrop->y, (f.T + f.B) / 2);
  };
  for (auto [w, h] : {std::pair{1280, 600}, std::pair{960, 800}, std::pair{1170, 2532}}) {
    start(w, h);
    expectCovered((std::to_string(w) + "x" + std::to_string(h)).c_str());
  }
  engine->resize(2532, 1170);
  expectCovered("turned to 2532x1170");
}

// ---- The drift loops ----

// A leg as the player sees it: the layer moves linearly from `from` to
// `to` between the two frame times and rests between legs.
struct Segment {
  eng::Ms begin, end;
  double from, to;
};

double expectedX(const std::vector<Segment>& legs, eng::Ms t) {
  double x = cx;
  for (const Segment& s : legs) {
    if (t < s.begin) break;
    x = t >= s.end ? s.to : s.from + (s.to - s.from) * double(t - s.begin) / double(s.end - s.begin);
  }
  return x;
}

// The menu is loaded at 0. A 0 ms leg fires on the next frame (33 ms after
// its loop starts); a loop restarts when its second leg's tween ends; the
// floor loop starts at 1000.
TEST_F(Menus, LayersDriftOnTheLegsTimes) {
  // clang-format off
  const std::vector<Segment> clouds = {
    {   33, 13033, cx,       cx + 100}, {13500, 26500, cx + 100, cx - 100},
    {26533, 39533, cx - 100, cx + 100}, {40000, 53000, cx + 100, cx - 100}};
  const std::vector<Segment> mountains = {
    {   33, 11033, cx,       cx - 100}, {11100, 22100, cx - 100, cx + 100},
    {22133, 33133, cx + 100, cx - 100}, {33200, 44200, cx - 100, cx + 100}};
  const std::vector<Segment> floors = {
    { 1033, 11033, cx,       cx + 50},  {12100, 22100, cx + 50,  cx - 50},
    {22133, 32133, cx - 50,  cx + 50},  {33200, 43200, cx + 50,  cx - 50}};
  // clang-format on
  for (eng::Ms t = 0; t <= 43200; t += 250) {
    runUntil(t);
    SCOPED_TRACE("at " + std::to_string(now()));
    ASSERT_NEAR(obj("menuClouds")->x, expectedX(clouds, now()), 1e-6);
    ASSERT_NEAR(obj("menuMountains")->x, expectedX(mountains, now()), 1e-6);
    ASSERT_NEAR(obj("menuFloorFront")->x, expectedX(floors, now()), 1e-6);
    ASSERT_EQ(obj("menuFloorBack")->x, obj("menuFloorFront")->x) << "the floors move together";
  }
}

TEST_F(Menus, DriftTimersLiveUnderTheirKeysUntilTheMenuHides) {
  auto alive = [this](const char* key) { return state().at(std::string("menuTimers.") + key); };
  const char* cloudAndMountain[] = {"backmovetimersseFive", "backmovetimerssetSix", "backmovetimerssemount1",
                                    "backmovetimerssetmount2"};
  const char* floor[] = {"backmovetimerssFlooor3", "backmovetimerssFlooor1", "backmovetimerssetFloor4",
                         "backmovetimerssetFloor2"};
  for (const char* key : cloudAndMountain) EXPECT_EQ(alive(key), "true") << key;
  for (const char* key : floor) EXPECT_EQ(alive(key), "false") << key << " starts at 1000";
  runUntil(1000);
  for (const char* key : floor) EXPECT_EQ(alive(key), "true") << key;
  runUntil(1100);
  EXPECT_EQ(alive("backmovetimersseFive"), "false") << "a fired leg";
  EXPECT_EQ(alive("backmovetimerssetFloor2"), "true");
  runUntil(13400);
  EXPECT_EQ(alive("backmovetimerssetSix"), "true");
  runUntil(13600);
  EXPECT_EQ(alive("backmovetimerssetSix"), "false");

  // Left for the credits: the loops end with the menu's hide.
  runUntil(26400);
  tap("creditsButton");
  const eng::Ms pressed = now();
  eng::DisplayObject* clouds = obj("menuClouds");
  ASSERT_NE(clouds, nullptr);
  runUntil(pressed + 200);
  EXPECT_EQ(state().at("drifting"), "true") << "still drifting under the fade";
  runUntil(pressed + 250);
  EXPECT_EQ(scene(), "credits");
  runUntil(pressed + 550);
  EXPECT_EQ(engine->scenes.module("menu"), nullptr) << "purged by the credits";
  EXPECT_EQ(engine->timers.liveCount(), 0u) << "no drift timer outlives the menu";
  EXPECT_EQ(engine->tweens.liveCount(), 0u);
}

// ---- Sound switch and music ----

// The switch shows the sound as it is at every visit, and the save row's
// `musicgate` keeps it for the next start.
TEST_F(Menus, SoundSwitchShowsTheVolumeAtEveryVisitAndIsKeptForTheNextStart) {
  auto soundSwitch = [this] {
    std::optional<std::string> value;
    for (const game::Row& row : app->saveStore->select("SELECT * FROM savedata")) value = row.at("musicgate");
    return value.value_or("none");
  };
  auto expectSwitch = [this](int volume) {
    EXPECT_EQ(engine->audio->masterVolume(), volume);
    EXPECT_EQ(obj("soundOnButton")->alpha, volume);
    EXPECT_EQ(obj("soundOffButton")->alpha, 1 - volume);
  };
  start(1280, 600);
  runFor(100);
  expectSwitch(1);
  EXPECT_EQ(soundSwitch(), "1") << "the first row";
  tap("soundOnButton");
  expectSwitch(0);
  EXPECT_EQ(soundSwitch(), "0");

  tap("creditsButton");
  EXPECT_EQ(count("sound play ButtonTap"), 2) << "played, unheard at volume 0";
  runFor(500 + eng::kBackKeySettleTime);
  ASSERT_EQ(scene(), "credits");
  back();
  runFor(1000);
  ASSERT_EQ(scene(), "menu");
  expectSwitch(0);

  start(1136, 640);  // the next run of the game
  runFor(100);
  expectSwitch(0);
  tap("soundOffButton");
  expectSwitch(1);
  EXPECT_EQ(soundSwitch(), "1");
  start();
  runFor(100);
  expectSwitch(1);
  EXPECT_EQ(events("volume"), (std::vector<std::string>{})) << "a start with the sound on sets nothing";
}

// The music plays from the menu's create until the menu is purged, and each
// fresh menu starts it again from the top, with its layers back at cx.
TEST_F(Menus, EachReturnRestartsTheMusicAndTheDriftFromTheStart) {
  EXPECT_EQ(events("sound"), (std::vector<std::string>{"sound play menuMusic loop 1"}));
  runUntil(5000);
  ASSERT_GT(obj("menuClouds")->x, cx + 30);
  tap("leaderboardButton");
  runFor(500 + eng::kBackKeySettleTime);
  EXPECT_EQ(events("sound stop"), (std::vector<std::string>{"sound stop 1"})) << "the menu purged";
  back();
  const eng::Ms returned = now() + 250;  // the fade changes scene halfway
  runUntil(returned);
  ASSERT_EQ(scene(), "menu");
  EXPECT_EQ(events("sound play menuMusic").back(), "sound play menuMusic loop 3") << "a new channel";
  EXPECT_EQ(obj("menuClouds")->x, cx);
  EXPECT_EQ(obj("menuMountains")->x, cx);
  EXPECT_EQ(obj("menuFloorFront")->x, cx);
  runUntil(returned + 6533);
  EXPECT_NEAR(obj("menuClouds")->x, cx + 50, 1e-6) << "half of the first leg";
  EXPECT_NEAR(obj("menuMountains")->x, cx - 100 * 6500.0 / 11000, 1e-6);
  EXPECT_EQ(count("sound stop"), 1) << "the new menu's music plays on";
}

// ---- Ways out ----

struct WayOut {
  const char* button;
  const char* scene;
};

class MenuWays : public Menus, public ::testing::WithParamInterface<WayOut> {};

TEST_P(MenuWays, TapPurgesAndFadesToItsScene) {
  runFor(100);
  engine->scenes.go("credits");  // leaves a hidden scene behind
  runFor(1000);
  back();
  runFor(1000);
  ASSERT_EQ(scene(), "menu");
  ASSERT_NE(engine->scenes.module("credits"), nullptr);

  const int taps = count("sound play ButtonTap");
  tap(GetParam().button);
  EXPECT_EQ(count("sound play ButtonTap"), taps + 1);
  EXPECT_EQ(engine->scenes.module("credits"), nullptr) << "hidden scenes purged at the tap";
  EXPECT_TRUE(engine->scenes.transitioning()) << "a fade";
  runFor(200);
  EXPECT_EQ(scene(), "menu");
  runFor(100);
  EXPECT_EQ(scene(), GetParam().scene);
}

INSTANTIATE_TEST_SUITE_P(Buttons, MenuWays,
                         ::testing::Values(WayOut{"easyButton", "LoadingPageOne"},
                                           WayOut{"hardButton", "LoadingPageTwo"},
                                           WayOut{"leaderboardButton", "LeaderBoard"},
                                           WayOut{"creditsButton", "credits"}));

TEST_F(Menus, EasyLeadsThroughItsLoadingPageToTheLevel) {
  tap("easyButton");
  runUntil(250 + 2100);
  EXPECT_EQ(scene(), "level1");
  EXPECT_EQ(events("scene"), (std::vector<std::string>{"scene menu", "scene LoadingPageOne", "scene level1"}));
  EXPECT_EQ(count("sound stop 1"), 1) << "the menu music ends when the loading page purges the menu";
}

// Two fingers on two ways out: the first release leaves, the other does
// nothing, whether it lifts in the same frame or later.
struct TwoFingers {
  const char* first;
  const char* second;
  int width, height;
  bool sameFrame;
  std::vector<std::string> scenes;
};

class TwoFingersOnWaysOut : public Menus, public ::testing::WithParamInterface<TwoFingers> {};

TEST_P(TwoFingersOnWaysOut, OnlyTheFirstReleaseLeaves) {
  const TwoFingers& c = GetParam();
  start(c.width, c.height);
  runFor(100);
  const eng::DisplayObject *a = obj(c.first), *b = obj(c.second);
  ASSERT_TRUE(a && b);
  engine->frame([&] {
    engine->input.touch(eng::TouchPhase::Began, 1, a->x, a->y);
    engine->input.touch(eng::TouchPhase::Began, 2, b->x, b->y);
  });
  const double bx = b->x, by = b->y;
  engine->frame([&] {
    engine->input.touch(eng::TouchPhase::Ended, 1, a->x, a->y);
    if (c.sameFrame) engine->input.touch(eng::TouchPhase::Ended, 2, bx, by);
  });
  if (!c.sameFrame) engine->frame([&] { engine->input.touch(eng::TouchPhase::Ended, 2, bx, by); });
  runFor(2600);
  EXPECT_EQ(events("scene"), c.scenes);
  EXPECT_EQ(count("sound play ButtonTap"), 1);
}

using Scenes = std::vector<std::string>;
INSTANTIATE_TEST_SUITE_P(Pairs, TwoFingersOnWaysOut,
                         ::testing::Values(TwoFingers{"easyButton", "leaderboardButton", 960, 640, true,
                                                      Scenes{"scene menu", "scene LoadingPageOne", "scene level1"}},
                                           TwoFingers{"easyButton", "hardButton", 1136, 640, false,
                                                      Scenes{"scene menu", "scene LoadingPageOne", "scene level1"}},
                                           TwoFingers{"leaderboardButton", "easyButton", 1280, 600, false,
                                                      Scenes{"scene menu", "scene LeaderBoard"}},
                                           TwoFingers{"hardButton", "creditsButton", 1136, 640, true,
                                                      Scenes{"scene menu", "scene LoadingPageTwo", "scene level2"}}));

// A second quick back press on a side screen lands in the change back to the
// menu and is dropped, instead of reaching the menu and ending the game.
TEST_F(Menus, TwoQuickBackPressesOnTheCreditsLeadToTheMenuOnly) {
  tap("creditsButton");
  runFor(500 + eng::kBackKeySettleTime);
  ASSERT_EQ(scene(), "credits");
  back();
  runFor(100);
  back();
  EXPECT_FALSE(engine->system.exitRequested());
  runFor(400 + eng::kBackKeySettleTime + 34);
  EXPECT_FALSE(engine->system.exitRequested());
  EXPECT_EQ(scene(), "menu");
  EXPECT_FALSE(back()) << "a press after the menu has settled is the desktop's again";
  EXPECT_TRUE(engine->system.exitRequested());
}

TEST_F(Menus, BackKeyIsLeftToTheDesktopWhichEndsTheGame) {
  runFor(500);
  EXPECT_FALSE(back());
  EXPECT_TRUE(engine->system.exitRequested());
}

}  // namespace
}  // namespace menutest
