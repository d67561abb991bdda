/*
 * These tests start a battle level on the silent engine, move its virtual clock to chosen times
 * and compare the objects, the physics bodies and the event log with fixed expectations. In a
 * test, start() comes first because it builds the engine, the app and the level at time 0; a
 * reference to the level is taken after it and lasts while that level is loaded. Tests of the
 * opening state read it right after start(), and the timed ones call runUntil with rising times.
 * Positions have y growing downward.
 */
#include <set>

#include "level_fixture.h"

namespace battletest {
namespace {

using game::battle::Level;
constexpr double cx = Level::cx, cy = Level::cy;

// Every named object of the level with what it starts as.
std::map<std::string, std::vector<double>> snapshot(eng::Engine& engine, eng::OwnerId owner) {
  // The tests below read these values by index, so the order matters: 0 is x, 1 is y, 7 is alpha,
  // and 8 is 1 or 0 for having a body. Unnamed objects are left out, and two objects sharing a
  // name would leave one entry, the later one visited.
  std::map<std::string, std::vector<double>> out;
  engine.display.forEachOwned(owner, [&](eng::DisplayObject& o) {
    if (!o.name.empty())
      out[o.name] = {
          o.x, o.y, o.width, o.height, o.xScale, o.yScale, o.rotation, o.alpha, double(engine.physics.hasBody(o))};
  });
  return out;
}

TEST_F(LevelTest, EasyAndHardDifferOnlyInTheirProfile) {
  start("level1");
  const auto easy = snapshot(*engine, engine->scenes.scene("level1")->id());
  // This second start replaces the engine that the first level lived in. The first snapshot stays
  // valid because it holds copied numbers and names, not objects.
  start("level2");
  const auto hard = snapshot(*engine, engine->scenes.scene("level2")->id());
  // Equal sizes, together with finding each Easy name in Hard below, prove that both levels have
  // the same set of names.
  ASSERT_EQ(easy.size(), hard.size());
  // The scenery layers come from the profile; natural sizes follow the art.
  const std::set<std::string> profiled = {"backdrop", "clouds", "buildings", "trees", "leftTree", "rightTree"};
  for (const auto& [name, values] : easy) {
    ASSERT_TRUE(hard.count(name)) << name;
    if (!profiled.count(name)) {
      EXPECT_EQ(values, hard.at(name)) << name;
    }
  }
  EXPECT_EQ(easy.at("rightTree")[7], 1);
  EXPECT_EQ(hard.at("rightTree")[7], 0);
  // The expected x is 20 because the visible left edge L is 0 on the default 960 x 640 screen.
  EXPECT_EQ(easy.at("leftTree")[0], 20) << "Easy's side tree stands at L+20";
  EXPECT_EQ(hard.at("leftTree")[0], cx);
  EXPECT_EQ(game::battle::kEasy.targetDiamonds, 5300);
  EXPECT_EQ(game::battle::kHard.targetDiamonds, 6500);
}

TEST_F(LevelTest, OnlyTheOpeningStageIsVisibleAtTheStart) {
  start("level1");
  // A new named object that shows at the start has to be added here, or the last branch of the
  // loop fails on it.
  const std::set<std::string> visible = {
      "backdrop" /* fades in: alpha 0 */, "clouds", "buildings", "trees", "leftTree", "rightTree", "moon", "tunnel",
      "Wall", "rightWall", "rightRubble", "pitFloor", "gunmanBody", "gunmanHead", "gunmanGun", "aimTrack", "aimKnob",
      "fireButton", "rightAimMarker", "introBackdrop", "bombCarriers[1]", "bombCarriers[2]", "bombCarriers[3]",
      "bombCarriers[4]", "leftLedges[1]", "leftLedges[2]", "leftLedges[3]", "leftLedges[4]", "rightLedges[1]",
      "rightLedges[2]", "rightLedges[3]", "rightLedges[4]", "pauseButton",
      // The HUD, and the result bands waiting off the screen.
      "diamondBarBack", "killBar", "diamondBar", "diamondCount", "targetBoard", "targetText", "clockText",
      "energyFrameBack", "energyBar", "energyFrame", "letterboxTop", "letterboxBottom",
      // The layers that hold the monsters, the controls and the panels.
      "monsterLayer", "controlLayer", "panelLayer"};
  for (const auto& [name, v] : snapshot(*engine, engine->scenes.scene("level1")->id())) {
    const double alpha = v[7];
    // The backdrop is tested before the set is consulted, since it belongs to the opening stage
    // yet starts at alpha 0.
    if (name == "backdrop") {
      EXPECT_EQ(alpha, 0) << name;
    } else if (visible.count(name)) {
      EXPECT_GT(alpha, 0) << name;
    } else {
      EXPECT_EQ(alpha, 0) << name << " should start hidden";
    }
  }
  // The carriers and a result band wait above the top edge; the rubble on the right and the other
  // band below the screen.
  EXPECT_LT(level().result.letterboxTop->y, level().T);
  EXPECT_GT(level().result.letterboxBottom->y, level().B);
  EXPECT_LT(level().bombCarriers[3]->y, level().T);
  EXPECT_GT(level().rightWall.rubble->y, level().B);
}

TEST_F(LevelTest, DrawingOrderPutsTheBackLayersInTheScenesOwnLayer) {
  start("level1");
  Level& lv = level();
  std::vector<std::string> layer;
  for (const auto& c : lv.scene.view().children()) layer.push_back(c->name);
  EXPECT_EQ(layer,
            (std::vector<std::string>{"backdrop", "introBackdrop", "clouds", "buildings", "trees", "moon", "leftTree",
                                      "rightTree", "tunnel", "pitFloor", "Wall", "rightWall", "leftLedges[1]"}));
  // Everything else lies above the layers in the order it was made.
  auto order = engine->display.frontToBack();
  // Index 0 is the front, so a smaller position means drawn over. An object missing from the
  // display would get the list's length and count as behind everything.
  auto pos = [&](const eng::Obj& o) { return std::find(order.begin(), order.end(), o.get()) - order.begin(); };
  EXPECT_LT(pos(lv.groundBlast), pos(lv.hitSpark)) << "made later, drawn over";
  EXPECT_LT(pos(lv.fireButton), pos(lv.gunmanBody));
  EXPECT_LT(pos(lv.leftLedges[2]), pos(lv.leftLedges[1])) << "ledge 1 lies in the back layer";
}

TEST_F(LevelTest, HiddenObjectsKeepTheirBodies) {
  start("level1");
  Level& lv = level();
  // Being attached is what is checked here, not whether the body takes part in collisions at this
  // moment.
  for (const eng::Obj& o :
       {lv.leftWall.fragments[1], lv.rightWall.fragments[5], lv.leftSlidingBlock, lv.floatingSteps[3], lv.rightBullet,
        lv.leftBullet, lv.bombCarriers[1], lv.leftWall.rubble}) {
    EXPECT_TRUE(engine->physics.hasBody(*o)) << o->name;
  }
  for (const eng::Obj& o : {lv.tunnel, lv.bombCarriers[2], lv.gunmanBody, lv.muzzleFlash}) {
    EXPECT_FALSE(engine->physics.hasBody(*o)) << o->name;
  }
  // Tags are matched by their exact text: the monster tests, for example, find the walls to quiet
  // by WallOneColi and WallTwoColi.
  EXPECT_EQ(lv.leftWall.wall->tag, "WallOneColi");
  EXPECT_EQ(lv.pitFloor->tag, "WallTwoColi");
  EXPECT_EQ(lv.leftBullet->tag, "BulletLeftColidTwo");
  EXPECT_EQ(lv.leftWall.fragments[5]->tag, "");
}

// The wall's pieces are held as lists but keep the names the dumps have always shown.
TEST_F(LevelTest, WallPiecesKeepTheirPublishedNames) {
  start("level1");
  Level& lv = level();
  const struct {
    const game::battle::WallSide& side;
    std::vector<std::string> names;  // wall, rubble, fragments 1 to 5, stub, post
  } sides[] = {
      {lv.leftWall,
       {"Wall", "leftRubble", "Wall3rdpOne", "Wall3rdpTwo", "Wall3rdpTree", "Wall3rdpFour", "Wall3rdpFive",
        "leftWallStub", "leftWallPost"}},
      {lv.rightWall,
       {"rightWall", "rightRubble", "RIghtWall3rdpOne", "RightWall3rdpTwo", "RightWall3rdpTree", "RightWall3rdpFour",
        "RightWall3rdpFive", "rightWallStub", "rightWallPost"}},
  };
  for (const auto& [side, names] : sides) {
    // The names are gathered in the order of the table above, because the vector comparison
    // depends on order as well as content.
    std::vector<std::string> published = {side.wall->name, side.rubble->name};
    for (int i = 1; i <= 5; ++i) published.push_back((*side.fragments.find(i))->name);
    published.push_back(side.stub->name);
    published.push_back(side.post->name);
    EXPECT_EQ(published, names);
  }
}

TEST_F(LevelTest, ABodyDroppedOnALedgeEndsOnTheTunnelFloor) {
  start("level1");
  Level& lv = level();
  // A monster-sized box stepping off the lowest left ledge's end.
  eng::Obj box = lv.scene.image("p4.png", eng::Size{22, 20});
  box->x = lv.leftLedges[4]->x + 160;
  box->y = lv.leftLedges[4]->y - 20;
  eng::BodyDef def;
  def.type = eng::BodyType::Dynamic;
  // Without turning, the box keeps its height of 20, so its centre rests exactly half of that
  // above the floor.
  def.fixedRotation = true;
  def.fixtures[0].friction = 0;
  engine->physics.addBody(box, def);
  runUntil(1000);
  // With the floor's top at cy+30 and a half height of 10, the centre settles at cy+20. The later
  // check at 3000 ms would catch a box that sinks or slides away.
  EXPECT_NEAR(box->y, cy + 30 - 10, 1.0) << "resting on the wall tops at cy+30";
  runUntil(3000);
  EXPECT_NEAR(box->y, cy + 30 - 10, 1.0) << "and staying there";
}

TEST_F(LevelTest, TheRoundKeepsItsSchedule) {
  start("level1");
  Level& lv = level();
  EXPECT_EQ(events("sound play Background loop").size(), 1u);
  // The search text also occurs inside a line such as "1000 sound play Background", so the line
  // must begin with "0 " to prove time 0.
  EXPECT_EQ(events("0 sound play Background").front().rfind("0 ", 0), 0u) << "music at 0";

  // This stops on the last frame before 4000, so the flag must turn true on the very next one.
  runUntil(3966);
  EXPECT_FALSE(lv.leftSpawnerRunning) << "no round yet at 3999 ms";
  runUntil(4000);
  EXPECT_TRUE(lv.leftSpawnerRunning) << "round start at 4000 ms";

  runUntil(13000);
  // The last word of each line is the channel, counted up from 1. The whole list is compared, so
  // an extra, late or stopped sound within these 13 seconds fails too.
  const std::vector<std::string> expected = {
      "0 sound play Background loop 1",          "100 sound play laugh once 2",
      "1000 sound play StartingMOnSound once 3", "3000 sound play Monsterfoots once 4",
      "4300 sound play Monsterpanting loop 5",   "13000 sound play Monsterfoots once 6"};
  EXPECT_EQ(events("sound"), expected);
  // Ticks fall at 5000, 6000 and so on up to 13000 inclusive, which makes 9.
  EXPECT_EQ(lv.tickCounter, 9) << "TickCount every second from the round start";
}

TEST_F(LevelTest, ShowingALevelClearsTheFirstRunFlag) {
  start("level2");
  // The clock has not been run since start(), so the flag must already be cleared by the time the
  // level is shown.
  auto rows = app->saveStore->select(game::SaveStore::kSelect);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(*rows[0]["tourggt"], "0");
  // These are the values of a new save, because start() empties the documents folder first.
  EXPECT_EQ(*level().result.bestTime, "200");
  EXPECT_EQ(*level().result.lastTime, "0");
}

TEST_F(LevelTest, LeavingTwoSecondsInSilencesTheLevel) {
  start("level1");
  runUntil(2000);
  Level& lv = level();
  // The id is copied now because it is needed after the level has been purged, when lv may no
  // longer be used.
  const eng::OwnerId owner = lv.scene.id();
  // Pause, then the pause menu's menu button: 1000 ms later the level leaves for MenuPerge.
  auto tap = [this](const eng::Obj& o) {
    touch(eng::TouchPhase::Began, o->x, o->y);
    touch(eng::TouchPhase::Ended, o->x, o->y);
  };
  tap(lv.pause.pauseButton);
  tap(lv.pause.pauseMenuButtons[3]);
  runUntil(3000);
  ASSERT_EQ(engine->scenes.current(), "MenuPerge");
  // The exact counts matter: a timer or tween that outlived the level would raise them.
  EXPECT_EQ(engine->timers.liveCount(), 3u) << "only the transit page's own: its forward, its walker and its dots";
  EXPECT_EQ(engine->tweens.liveCount(), 1u) << "the transit page's walker";
  const auto plays = events("sound play").size();
  // Panting would begin at 4300 in a level left running, so waiting until 4900 gives a leftover
  // timer time to be heard.
  runUntil(4900);
  EXPECT_EQ(events("sound play").size(), plays) << "no panting, no footsteps after leaving";
  // The transit page purged the level: the music stops; held behind the pause menu, the opening
  // footsteps and the panting never began.
  EXPECT_TRUE(events("sound play Monsterfoots").empty());
  // Channel 1 is the background loop, the first sound played. Hushed channels are logged under a
  // different word and do not match this search.
  EXPECT_EQ(events("sound stop"), (std::vector<std::string>{"3000 sound stop 1"}));
  int left = 0;
  engine->display.forEachOwned(owner, [&](eng::DisplayObject&) { ++left; });
  EXPECT_EQ(left, 0);
}

TEST_F(LevelTest, TheMoonComesBackAfterEachRunAndTheHardRightTreeNeverShows) {
  start("level2");
  Level& lv = level();
  const double home = lv.L + 130;
  // The runs last 20300 ms each, so these are the ends of the first three. The extra 40 ms lets
  // the frame after the end happen, and the 0.6 tolerance allows for a little travel in the next
  // run.
  for (eng::Ms end : {20300, 40600, 60900}) {
    runUntil(end + 40);
    EXPECT_NEAR(lv.moon->x, home, 0.6) << "after the run ending at " << end;
    EXPECT_EQ(lv.rightTree->alpha, 0);
  }
}

TEST_F(LevelTest, TheMoonFollowsTheVisibleLeftEdgeOnAWideScreen) {
  start("level1", 1280, 600);
  Level& lv = level();
  // A negative L makes this test tell the edge from a fixed place: a moon set at plain 130 would
  // pass on the default screen, where L is 0, but not here.
  EXPECT_LT(lv.L, 0);
  EXPECT_DOUBLE_EQ(lv.moon->x, lv.L + 130);
  EXPECT_DOUBLE_EQ(lv.aimKnob->x, lv.R - 50);
  // The knob starts at R-50 and its lower limit is R-174, which leaves it 124 units of travel to
  // the left.
  EXPECT_DOUBLE_EQ(lv.aim.knobMinX, lv.R - 174);
}

}  // namespace
}  // namespace battletest
