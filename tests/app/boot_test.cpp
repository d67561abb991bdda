/*
 * Tests the application's start-up: the first save row, the poster, the choice of the first scene,
 * the start-scene option, sign-in and the back key. Most tests start the app through the Shell
 * fixture and drive its engine clock with runUntil(), so the 2000 ms of the poster are engine
 * time. A second start() in one test works on the save file the first one left, which is how a
 * later launch is played. One test runs the real program instead, to see its exit status.
 */
#include <sys/wait.h>

#include <cstdlib>

#include "shell_fixture.h"

namespace shelltest {
namespace {

// The whole row as text, in the order readTable() returns the columns; a changed default or a new
// column has to be followed here.
const std::vector<std::string> kFirstRow = {"1", "1",    "0",   "0", "200", "0", "6",
                                            "1", "5800", "460", "0", "0",   "1", "1"};

TEST_F(Shell, FirstStartWritesOneRowAndOpensTourAtTwoSeconds) {
  start();
  EXPECT_EQ(readTable(dbFile()), std::vector<std::vector<std::string>>{kFirstRow});
  // The row was read before it was inserted: the default 2 routes.
  EXPECT_EQ(*app->firstRunFlag, "2");
  EXPECT_FALSE(app->rowRead);

  engine->runUntil(1966);  // the last frame before 2000 ms
  EXPECT_EQ(scene(), "");
  ASSERT_NE(engine->display.root().children().size(), 1u) << "the poster is up";
  engine->runUntil(2000);
  EXPECT_EQ(scene(), "Tour");
  // The change falls in the step at 2000 ms itself, not in a later frame.
  EXPECT_EQ(engine->clock.now(), 2000);
}

TEST_F(Shell, PosterGoesInTheSameStepAsTheChange) {
  start();
  // Holding the object lets the test ask about it after it has left the display tree.
  eng::Obj poster;
  for (const auto& c : engine->display.root().children()) {
    if (c->name == "poster") poster = c;
  }
  ASSERT_TRUE(poster);
  EXPECT_DOUBLE_EQ(poster->width, 480);
  EXPECT_DOUBLE_EQ(poster->height, 320);
  // Starts as true, so the test also fails if the probe's create() never runs.
  bool sawPosterAtChange = true;
  // Puts a probe in place of the Tour scene; its create() notes whether the poster is still there
  // at the moment of the change.
  engine->scenes.add("Tour", [&](eng::Scene&) {
    struct Probe : eng::SceneModule {
      Probe(eng::Obj p, bool& seen) : poster(std::move(p)), seen(seen) {}
      void create() override { seen = !poster->removed(); }
      eng::Obj poster;
      bool& seen;
    };
    return std::make_unique<Probe>(poster, sawPosterAtChange);
  });
  engine->runUntil(2000);
  EXPECT_FALSE(sawPosterAtChange);
  EXPECT_TRUE(poster->removed());
}

TEST_F(Shell, LaterStartsInsertNothingAndFollowTheFlag) {
  start();
  // Only the first start may insert: the row count stays at one, and this time the row is found.
  start();
  EXPECT_EQ(readTable(dbFile()).size(), 1u);
  EXPECT_TRUE(app->rowRead);
  engine->runUntil(2000);
  EXPECT_EQ(scene(), "Tour");

  // Clears the flag with the save store's own statement, so the next start goes to the menu.
  execSql(dbFile(), game::SaveStore::kClearTour);
  start();
  engine->runUntil(2000);
  EXPECT_EQ(scene(), "menu");
  EXPECT_EQ(readTable(dbFile()).size(), 1u);
}

struct FlagCase {
  const char* sql;  // sets tourggt
  const char* scene;
};

// A class of its own, so that the flag cases run only for Routes and not for the plain Shell
// tests.
class FirstScene : public Shell, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(FirstScene, Routes) {
  // The first start makes the row for the UPDATE to change; the second one reads the changed flag.
  start();
  execSql(dbFile(), GetParam().sql);
  start();
  engine->runUntil(2000);
  EXPECT_EQ(scene(), GetParam().scene);
}

// Both '0' and '0.0' lead to the menu, so comparing the flag with the text "0" would fail the last
// case. NULL and a word such as 'yes' go to Tour.
INSTANTIATE_TEST_SUITE_P(Flags, FirstScene,
                         ::testing::Values(FlagCase{"UPDATE savedata SET tourggt = '1'", "Tour"},
                                           FlagCase{"UPDATE savedata SET tourggt = '0'", "menu"},
                                           FlagCase{"UPDATE savedata SET tourggt = '2'", "Tour"},
                                           FlagCase{"UPDATE savedata SET tourggt = NULL", "Tour"},
                                           FlagCase{"UPDATE savedata SET tourggt = ''", "Tour"},
                                           FlagCase{"UPDATE savedata SET tourggt = 'yes'", "Tour"},
                                           FlagCase{"UPDATE savedata SET tourggt = '0.0'", "menu"}));

TEST_F(Shell, StartSceneOptionSkipsTheWaitButStillWritesTheFirstRow) {
  eng::LaunchOptions o;
  o.startScene = "level2";
  start("Linux", o);
  EXPECT_EQ(scene(), "level2");
  EXPECT_EQ(readTable(dbFile()).size(), 1u);
  // Runs past 2000 ms, when the usual change to the first scene would come.
  engine->runUntil(2500);
  EXPECT_EQ(scene(), "level2") << "the start-up's own routing does not run as well";
}

TEST_F(Shell, AnUnknownStartSceneIsRefusedBeforeASaveFileIsMade) {
  const std::string command =
      std::string(TG_BINARY) + " --headless --start-scene nosuch --data-dir " + dir.string() + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  // system() returns a wait status, so the exit code can be read only once a normal exit is
  // certain.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_FALSE(std::filesystem::exists(dbFile()));
}

TEST_F(Shell, SignInRunsOnlyOnAndroidAndStoresTheAlias) {
  start("Linux");
  engine->runUntil(3000);
  EXPECT_TRUE(services->calls.empty());
  EXPECT_EQ(app->alias, "");

  start("Android");
  engine->runUntil(3000);
  // Comparing the whole list checks the order too, and that no step ran twice.
  EXPECT_EQ(services->calls, (std::vector<std::string>{"init google", "login userInitiated", "loadLocalPlayer"}));
  EXPECT_EQ(app->alias, "Ace");
  EXPECT_EQ(scene(), "Tour") << "play goes on beside the chain";
}

TEST_F(Shell, AFailedSignInStepEndsTheChainQuietly) {
  // Set before the start, so that the second step fails; the missing "loadLocalPlayer" shows that
  // the chain stopped there.
  failingStep = "login";
  start("Android");
  engine->runUntil(3000);
  EXPECT_EQ(services->calls, (std::vector<std::string>{"init google", "login userInitiated"}));
  EXPECT_EQ(app->alias, "");
  EXPECT_EQ(scene(), "Tour");
}

TEST_F(Shell, BackKeyOnThePosterEndsTheApplication) {
  start();
  // Well before 2000 ms, so the poster is still up when the key comes.
  engine->runUntil(500);
  EXPECT_FALSE(engine->input.key("back", eng::KeyPhase::Up));
  EXPECT_TRUE(engine->system.exitRequested());
}

}  // namespace
}  // namespace shelltest
