/*
 * Drives the leaderboard and credits screens with simulated taps and keys on the real engine,
 * which the fixture has already started in the menu. The parameterised tests run once per scene
 * name and cover entering, leaving by the back key and rebuilding on a second visit. The plain
 * tests check what each screen draws and where, on several window shapes, and the way out by
 * button.
 */
#include <cmath>

#include "menus_fixture.h"

namespace menutest {
namespace {

// LeaderBoard and credits: opened from the menu, left only by the back key.
class SideScreens : public Menus, public ::testing::WithParamInterface<const char*> {
protected:
  // Comparing with a std::string compares the text; two const char* would compare addresses.
  const char* button() const { return GetParam() == std::string("credits") ? "creditsButton" : "leaderboardButton"; }
  // Name of a value the screen publishes. state() reads the current scene, so look it up only
  // while the screen is showing.
  std::string keysFlag() const {
    return GetParam() == std::string("credits") ? "creditsKeysActive" : "leaderboardKeysActive";
  }
  // Opens the screen and waits until it takes the back key.
  void open() {
    tap(button());
    // 500 ms covers the whole fade; a back press within the settle time after it would be dropped.
    runFor(500 + eng::kBackKeySettleTime);
    ASSERT_EQ(scene(), GetParam());
  }
};

TEST_P(SideScreens, SwallowEveryKeyAndGoBackToAFreshMenuOnBack) {
  open();
  const eng::SceneModule* firstMenu = nullptr;  // purged when the screen was built
  EXPECT_EQ(engine->scenes.module("menu"), firstMenu);
  runFor(100);
  int buttons = 0;
  for (eng::DisplayObject* o : owned()) {
    if (o->kind != eng::ObjectKind::Button) continue;
    ++buttons;
    EXPECT_EQ(o->name, GetParam() == std::string("credits") ? "creditsBackButton" : "boardBackButton");
  }
  EXPECT_EQ(buttons, 1) << "one button, the way back";

  EXPECT_TRUE(engine->input.key("a", eng::KeyPhase::Up));
  EXPECT_TRUE(engine->input.key("back", eng::KeyPhase::Down));
  // Longer than a whole fade, so a change begun by the key going down would have shown by now.
  runFor(1000);
  EXPECT_EQ(scene(), GetParam()) << "only back coming up leaves";
  EXPECT_EQ(state().at(keysFlag()), "true");

  // Taken before leaving, because sceneId() follows the current scene and would give the menu's id
  // afterwards.
  const eng::OwnerId screen = sceneId();
  EXPECT_TRUE(engine->input.key("back", eng::KeyPhase::Up));
  EXPECT_FALSE(engine->system.exitRequested());
  // Half of the 500 ms fade, the moment the current scene changes.
  runFor(250);
  EXPECT_EQ(scene(), "menu");
  EXPECT_EQ(count("scene menu"), 2);
  EXPECT_EQ(events("sound play menuMusic").size(), 2u) << "a freshly built menu";
  EXPECT_EQ(obj("menuClouds")->x, eng::StageFrame::cx);
  int left = 0;
  // Counts named objects only; unnamed ones the hidden scene still owns don't matter here.
  engine->display.forEachOwned(screen, [&](eng::DisplayObject& o) { left += !o.name.empty(); });
  EXPECT_EQ(left, 0) << "its background and texts are removed";

  // Hidden: its handler leaves the keys to the menu, which leaves them to the desktop.
  runFor(250 + eng::kBackKeySettleTime);
  EXPECT_FALSE(back());
  EXPECT_TRUE(engine->system.exitRequested());
}

TEST_P(SideScreens, EachVisitIsBuiltAfresh) {
  open();
  back();
  runFor(1000);
  ASSERT_NE(engine->scenes.module(GetParam()), nullptr) << "hidden, kept until the menu leaves";
  tap(button());
  // Checked right after the tap, before the fade reaches its middle and builds the screen again.
  EXPECT_EQ(engine->scenes.module(GetParam()), nullptr) << "purged by the tap";
  runFor(500);
  ASSERT_EQ(scene(), GetParam());
  EXPECT_EQ(state().at(keysFlag()), "true");
  EXPECT_EQ(showLeaderboardCalls(), GetParam() == std::string("LeaderBoard") ? 2 : 0)
      << "the leaderboard asks for the view at each create";
}

INSTANTIATE_TEST_SUITE_P(Screens, SideScreens, ::testing::Values("LeaderBoard", "credits"));

TEST_F(Menus, LeaderboardShowsItsTitleOverTheWholeScreen) {
  start(1280, 600);
  tap("leaderboardButton");
  runFor(500);
  const eng::StageFrame& f = engine->stage;
  const eng::DisplayObject* bg = obj("leaderboardBackground");
  ASSERT_NE(bg, nullptr);
  // x and y are an object's centre, so half the size leads to its edge. At 1280x600 the stage is
  // about 682.7 wide and 320 high.
  EXPECT_DOUBLE_EQ(bg->x - bg->width / 2, f.L);
  EXPECT_DOUBLE_EQ(bg->y - bg->height / 2, f.T);
  EXPECT_DOUBLE_EQ(bg->width, f.R - f.L);
  EXPECT_DOUBLE_EQ(bg->height, f.B - f.T);
  const eng::DisplayObject* title = obj("leaderboardTitle");
  EXPECT_EQ(title->text, "Leaderboard");
  EXPECT_EQ(title->fontSize, 30);
  EXPECT_EQ(title->x, eng::StageFrame::cx);
  EXPECT_EQ(title->y, eng::StageFrame::cy);
  EXPECT_EQ(showLeaderboardCalls(), 1);
}

// On every window shape each text stays whole on the screen and apart from
// the others, and the screen names what a player and a licence ask for.
TEST_F(Menus, CreditsReadAsCreditsOnEveryScreen) {
  // Each start() replaces the engine, so object pointers must be fetched anew in every pass.
  for (auto [w, h] : {std::pair{960, 640}, std::pair{960, 800}, std::pair{1280, 600}, std::pair{1136, 640}}) {
    start(w, h);
    tap("creditsButton");
    runFor(500);
    ASSERT_EQ(scene(), "credits");
    const eng::StageFrame& f = engine->stage;
    std::vector<const eng::DisplayObject*> texts;
    std::string all;
    for (const eng::DisplayObject* o : owned()) {
      if (o->kind != eng::ObjectKind::Text) continue;
      texts.push_back(o);
      // The line break keeps a searched phrase from matching across two neighbouring texts.
      all += o->text + "\n";
      EXPECT_GE(o->x - o->width / 2, f.L + 4) << o->text;
      EXPECT_LE(o->x + o->width / 2, f.R - 4) << o->text;
      EXPECT_GE(o->y - o->height / 2, f.T) << o->text;
      EXPECT_LE(o->y + o->height / 2, f.B) << o->text;
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
      for (std::size_t j = i + 1; j < texts.size(); ++j) {
        const eng::DisplayObject &a = *texts[i], &b = *texts[j];
        // Clear sideways or clear vertically is enough. The vertical gap goes by font size with a
        // tenth of slack: two texts of size 10 need centres 9 apart.
        const bool apart = std::abs(a.x - b.x) >= (a.width + b.width) / 2 ||
                           std::abs(a.y - b.y) >= (a.fontSize + b.fontSize) / 2 * 0.9;
        EXPECT_TRUE(apart) << a.text << " / " << b.text;
      }
    }
    const eng::DisplayObject* title = obj("creditsTitle");
    const eng::DisplayObject* subtitle = obj("Onetxt");
    ASSERT_TRUE(title && subtitle);
    // With sizes 30 and 12, for example, the centres must be at least 29 apart.
    EXPECT_GE(subtitle->y - title->y, (title->fontSize + subtitle->fontSize) / 2 + 8) << "room below the title";
    for (const char* needed : {"Bebas Neue", "Ryoichi Tsunekawa", "SIL Open Font License", "MIT", "SDL2", "Box2D",
                               "SQLite", "Space or Ctrl", "F11 or Alt+Enter", "Escape", "Start", "D-pad"}) {
      EXPECT_NE(all.find(needed), std::string::npos) << needed;
    }
    const eng::DisplayObject* button = obj("creditsBackButton");
    ASSERT_NE(button, nullptr);
    EXPECT_GE(button->x - button->width / 2, f.L);
    EXPECT_GE(button->y - button->height / 2, f.T);
  }
}

TEST_F(Menus, CreditsBackButtonLeadsToAFreshMenu) {
  tap("creditsButton");
  runFor(500);
  tap("creditsBackButton");
  runFor(1000);
  EXPECT_EQ(scene(), "menu");
  // One entry from the start and one from the return.
  EXPECT_EQ(count("scene menu"), 2);
}

}  // namespace
}  // namespace menutest
