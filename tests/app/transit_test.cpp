#include "shell_fixture.h"

namespace shelltest {
namespace {

struct TransitCase {
  const char* scene;
  const char* target;
  const char* coming;  // the level the page names, "" for none
};

class Transit : public Shell, public ::testing::WithParamInterface<TransitCase> {};

TEST_P(Transit, ForwardsAfterTwoSecondsAndSwallowsEveryKey) {
  eng::LaunchOptions o;
  o.startScene = "menu";
  start("Linux", o);
  // Lets the menu stand for a while first, so the two seconds must count from entering the page
  // and not from the start of the run.
  engine->runUntil(1000);
  engine->scenes.go(GetParam().scene);
  const eng::Ms entered = engine->clock.now();
  // Kept as a value because the page itself is gone when its leftovers are counted at the end.
  const eng::OwnerId transit = engine->scenes.scene(GetParam().scene)->id();
  const eng::DisplayObject* coming = nullptr;
  engine->display.forEachOwned(transit, [&](eng::DisplayObject& o) {
    if (o.name == "loadingLevelText") coming = &o;
  });
  // A page without the text object gives "", which is what MenuPerge expects.
  EXPECT_EQ(coming ? coming->text : "", GetParam().coming);

  EXPECT_TRUE(engine->input.key("back", eng::KeyPhase::Down));
  EXPECT_TRUE(engine->input.key("back", eng::KeyPhase::Up));
  EXPECT_TRUE(engine->input.key("a", eng::KeyPhase::Up));
  EXPECT_FALSE(engine->system.exitRequested());
  EXPECT_EQ(count("menu destroy"), 1) << "the scene that was left is purged";

  // Stops short of the deadline by one frame and 1 ms. If a frame took 20 ms, that would be
  // entered + 1979.
  engine->runUntil(entered + 2000 - eng::Clock::frameTime(1) - 1);  // the frame before
  EXPECT_EQ(scene(), GetParam().scene);
  engine->runUntil(entered + 2000);
  EXPECT_EQ(scene(), GetParam().target);
  // The menu was already created at the start, so returning to it makes two; a level is created
  // for the first time.
  EXPECT_EQ(count(std::string(GetParam().target) + " create"), GetParam().target == std::string("menu") ? 2 : 1);

  // Gone: the handler leaves keys alone, its poster and text are removed.
  EXPECT_FALSE(engine->input.key("x", eng::KeyPhase::Up));
  int left = 0;
  engine->display.forEachOwned(transit, [&](eng::DisplayObject& o) {
    if (!o.name.empty()) ++left;
  });
  EXPECT_EQ(left, 0);
}

INSTANTIATE_TEST_SUITE_P(Pages, Transit,
                         ::testing::Values(TransitCase{"LoadingPageOne", "level1", "EASY LEVEL"},
                                           TransitCase{"LoadingPageTwo", "level2", "HARD LEVEL"},
                                           TransitCase{"MenuPerge", "menu", ""}));

// Runs through the whole list without stopping, so of several objects with one name the rearmost
// is returned; nullptr if there is none.
eng::DisplayObject* named(eng::Engine& engine, const std::string& name) {
  eng::DisplayObject* found = nullptr;
  for (eng::DisplayObject* o : engine.display.frontToBack()) {
    if (o->name == name) found = o;
  }
  return found;
}

// The page moves all the time it stands, and its poster fills the window at
// the poster's own shape whatever the window's.
TEST_F(Shell, LoadingPagesMoveAndThePosterKeepsItsShape) {
  // The poster's shape is 1.5. The windows are 1.5, about 2.13, about 1.78 and 1.2, so it is tried
  // on an equal, a wider and a narrower window.
  for (auto [w, h] : {std::pair{960, 640}, std::pair{1280, 600}, std::pair{1136, 640}, std::pair{960, 800}}) {
    eng::LaunchOptions o;
    o.startScene = "menu";
    start("Linux", o);
    engine->resize(w, h);
    engine->scenes.go("LoadingPageOne");
    const eng::Ms entered = engine->clock.now();
    const eng::StageFrame& f = engine->stage;
    const eng::DisplayObject* poster = named(*engine, "poster");
    ASSERT_NE(poster, nullptr);
    EXPECT_NEAR(poster->width / poster->height, 1.5, 1e-9) << w << "x" << h;
    // x and y are the poster's centre. It may reach past the window's edges but must not leave a
    // gap; 1e-9 allows for rounding.
    EXPECT_LE(poster->x - poster->width / 2, f.L + 1e-9);
    EXPECT_GE(poster->x + poster->width / 2, f.R - 1e-9);
    EXPECT_LE(poster->y - poster->height / 2, f.T + 1e-9);
    EXPECT_GE(poster->y + poster->height / 2, f.B - 1e-9);

    std::set<std::string> words;
    std::set<double> walkerX;
    // Samples at 100, 400, 700, 1000, 1300 and 1600 ms, all before the page leaves at 2000. Six
    // different positions mean the walker moved between samples, and the six texts must cover all
    // four forms.
    for (eng::Ms t = 100; t < 1900; t += 300) {
      engine->runUntil(entered + t);
      words.insert(named(*engine, "loadingText")->text);
      walkerX.insert(named(*engine, "posterWalker")->x);
    }
    EXPECT_EQ(words, (std::set<std::string>{"Loading", "Loading.", "Loading..", "Loading..."}));
    EXPECT_EQ(walkerX.size(), 6u) << "the gunman never stands still";
  }
}

TEST_F(Shell, APurgedSceneIsBuiltAgainFromItsModule) {
  eng::LaunchOptions o;
  o.startScene = "level2";
  start("Linux", o);
  // Leaving level2 purges it, so forwarding there needs a second load and create, while only the
  // first copy has been destroyed.
  engine->scenes.go("LoadingPageTwo");
  engine->runUntil(2000);
  EXPECT_EQ(scene(), "level2");
  EXPECT_EQ(count("level2 load"), 2) << "reloading a level builds a fresh module";
  EXPECT_EQ(count("level2 destroy"), 1);
  EXPECT_EQ(count("level2 create"), 2);
}

TEST(Routes, EveryRouteLeadsToAKnownSceneOrEndsTheGame) {
  const std::set<std::string> scenes = {"menu",           "Tour",      "level1",      "level2",  "LoadingPageOne",
                                        "LoadingPageTwo", "MenuPerge", "LeaderBoard", "credits", "LoadingPageTour"};
  for (const game::Route& r : game::kRoutes) {
    // "main" may start a route but is not accepted as a target; an empty target ends the game.
    EXPECT_TRUE(std::string(r.from) == "main" || scenes.count(r.from)) << r.from;
    EXPECT_TRUE(*r.to == '\0' || scenes.count(r.to)) << r.to;
  }
  EXPECT_EQ(game::findRoute("level1", game::Way::Next)->to, std::string("MenuPerge"));
  EXPECT_EQ(game::backKeyOf("menu"), game::BackKey::Default);
  EXPECT_EQ(game::backKeyOf("credits"), game::BackKey::leave);
}

}  // namespace
}  // namespace shelltest
