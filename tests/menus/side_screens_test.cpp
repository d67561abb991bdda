#include "menus_fixture.h"

namespace menutest {
namespace {

// LeaderBoard and credits: opened from the menu, left only by the back key.
class SideScreens : public Menus, public ::testing::WithParamInterface<const char*> {
protected:
  const char* button() const { return GetParam() == std::string("credits") ? "creditsButton" : "leaderboardButton"; }
  std::string keysFlag() const {
    return GetParam() == std::string("credits") ? "creditsKeysActive" : "leaderboardKeysActive";
  }
  // Opens the screen and waits until it takes the back key.
  void open() {
    tap(button());
    runFor(500 + eng::kBackKeySettleTime);
    ASSERT_EQ(scene(), GetParam());
  }
};

TEST_P(SideScreens, SwallowEveryKeyAndGoBackToAFreshMenuOnBack) {
  open();
  const eng::SceneModule* firstMenu = nullptr;  // purged when the screen was built
  EXPECT_EQ(engine->scenes.module("menu"), firstMenu);
  for (eng::DisplayObject* o : owned()) EXPECT_NE(o->kind, eng::ObjectKind::Button) << o->name << ": no buttons";

  EXPECT_TRUE(engine->input.key("a", eng::KeyPhase::Up));
  EXPECT_TRUE(engine->input.key("back", eng::KeyPhase::Down));
  runFor(1000);
  EXPECT_EQ(scene(), GetParam()) << "only back coming up leaves";
  EXPECT_EQ(state().at(keysFlag()), "true");

  const eng::OwnerId screen = sceneId();
  EXPECT_TRUE(engine->input.key("back", eng::KeyPhase::Up));
  EXPECT_FALSE(engine->system.exitRequested());
  runFor(250);
  EXPECT_EQ(scene(), "menu");
  EXPECT_EQ(count("scene menu"), 2);
  EXPECT_EQ(events("sound play menuMusic").size(), 2u) << "a freshly built menu";
  EXPECT_EQ(obj("menuClouds")->x, eng::StageFrame::cx);
  int left = 0;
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

// On a tall window T is -40: every line keeps its place from the top.
TEST_F(Menus, CreditsLinesSitBelowTheTopOfTheScreen) {
  for (auto [w, h] : {std::pair{960, 640}, std::pair{960, 800}}) {
    start(w, h);
    tap("creditsButton");
    runFor(500);
    ASSERT_EQ(scene(), "credits");
    const double T = engine->stage.T;
    struct Line {
      const char* name;
      double size, y;
    };
    const Line lines[] = {{"creditsTitle", 30, 25}, {"Onetxt", 25, 50},     {"Twotxt", 20, 90},
                          {"treetxt", 15, 120},     {"fourtxt", 15, 135},   {"fivetxt", 15, 150},
                          {"sixtxt", 15, 165},      {"seventxt", 15, 180},  {"eighttxt", 15, 195},
                          {"ninetxt", 20, 220},     {"eleventxt", 13, 290}, {"twlvetxt", 13, 310}};
    for (const Line& l : lines) {
      const eng::DisplayObject* o = obj(l.name);
      ASSERT_NE(o, nullptr) << l.name;
      EXPECT_EQ(o->x, eng::StageFrame::cx) << l.name;
      EXPECT_EQ(o->y, T + l.y) << l.name;
      EXPECT_EQ(o->fontSize, l.size) << l.name;
      EXPECT_LE(o->width, engine->stage.R - engine->stage.L - 20) << l.name << " fits the screen with a margin";
    }
    EXPECT_EQ(obj("creditsTitle")->text, "Credits");
    EXPECT_EQ(obj("Onetxt")->text, "Created By Vorizizo Games");
    EXPECT_EQ(obj("Twotxt")->text, "Graphic Arts");
    EXPECT_EQ(obj("ninetxt")->text, "Audio");
    EXPECT_EQ(obj("treetxt")->text.rfind("Monsters:- ", 0), 0u);
    EXPECT_EQ(obj("fivetxt")->text.rfind("Characters:- ", 0), 0u);
    EXPECT_EQ(obj("eighttxt")->text.rfind("UI:- ", 0), 0u);

    // tenttxt: three lines, the middle one at T+255.
    const eng::DisplayObject* music = obj("tenttxt");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->y, T + 255);
    ASSERT_EQ(music->children().size(), 3u);
    EXPECT_EQ(music->children()[1]->y, 0);
    EXPECT_LT(music->children()[0]->y, 0);
    EXPECT_GT(music->children()[2]->y, 0);
    EXPECT_EQ(music->children()[1]->fontSize, 13);
  }
}

}  // namespace
}  // namespace menutest
