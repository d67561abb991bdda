/*
 * Drops, pushes and moves boxes in the physics world and checks what their display objects and
 * contact handlers show of it. A test builds its boxes, lets some of them write their contacts to
 * the shared log, runs frames, then compares positions and log lines. The times in the expected
 * lines fit 30 frames a second, cut to whole milliseconds: frame 3 is 100, frame 4 is 133, frame
 * 91 is 3033. Where two reports fall in one frame and their order does not matter, the log is
 * sorted before it is compared. y grows downwards.
 */
#include "engine_fixture.h"

namespace enginetest {
namespace {

using eng::BodyDef;
using eng::BodyType;
using eng::ContactPhase;
using eng::FixtureDef;

class Physics : public EngineTest {
protected:
  void SetUp() override { engine.physics.start(); }

  // x and y are the centre of the box, so its lower edge is y plus half its height: a 20 x 20 box
  // at y 280 ends at 290, the top of the floor. The object is already named and in place when it
  // gets its body.
  eng::Obj box(const std::string& name, double x, double y, eng::Size size, BodyDef def) {
    auto o = engine.display.newRect(0, size, {});
    o->name = name;
    o->x = x;
    o->y = y;
    engine.physics.addBody(o, def);
    return o;
  }
  eng::Obj floor() { return box("floor", 240, 300, {480, 20}, {.type = BodyType::Static}); }  // top at 290
  // Notes every contact the object reports: "66 began floor 0".
  void listen(const eng::Obj& o) {
    // The text built here holds no time; the number in front of each expected line comes from
    // note. otherFixture is the index in the other body's fixture list, which tells a solid box
    // from a sensor listed after it. The handler holds this, so it must not fire once the test
    // object is gone.
    o->onCollision = [this](const eng::CollisionEvent& e) {
      note(e.self->name + (e.phase == ContactPhase::Began ? " began " : " ended ") + e.other->name + " " +
           std::to_string(e.otherFixture));
    };
  }
  static BodyDef dynamic() { return {.type = BodyType::Dynamic}; }
};

using Strings = std::vector<std::string>;

// The target covers x 180 to 220. The bullet jumps from 45..55 straight to 185..195, wholly
// inside, so the contact has to come from the overlap and not from crossing an edge. The target's
// solid box is fixture 0 and its sensor fixture 1, hence two lines for one move.
TEST_F(Physics, KinematicMovedIntoASolidAndSensorBodyReportsBothFixturesInOneStep) {
  auto target = box("target", 200, 100, {40, 40},
                    {.type = BodyType::Dynamic, .fixtures = {FixtureDef{}, FixtureDef{.sensor = true}}});
  auto bullet = box("bullet", 50, 100, {10, 10}, {.type = BodyType::Kinematic});
  listen(bullet);
  // Two frames pass before the move, so the way in is reported by the third, at 100, and the way
  // out by the fourth, at 133.
  frames(2);
  bullet->x = 190;  // as a tween would
  frames(1);
  EXPECT_EQ(log, (Strings{"100 bullet began target 0", "100 bullet began target 1"}));
  log.clear();
  bullet->x = 50;
  frames(1);
  EXPECT_EQ(log, (Strings{"133 bullet ended target 0", "133 bullet ended target 1"}));
}

TEST_F(Physics, BothBodiesOfAContactHearOfIt) {
  auto target = box("target", 200, 100, {40, 40}, dynamic());
  auto bullet = box("bullet", 50, 100, {10, 10}, {.type = BodyType::Kinematic});
  listen(bullet);
  listen(target);
  // The tween ends at 100 with the bullet on the target's centre, so the first contact is due in
  // that very frame.
  engine.tweens.to(0, bullet, {.time = 100, .x = 200});
  engine.runUntil(100);
  // Either body may be told first; sorting puts "bullet" before "target" whichever it was.
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (Strings{"100 bullet began target 0", "100 target began bullet 0"}));
}

// The wall covers x 180 to 220, so the tween from 50 to 350 takes the bullet right through it, and
// the later jump to 200 puts it inside. Neither way of meeting may reach a handler, as no dynamic
// body takes part.
TEST_F(Physics, KinematicAndStaticBodiesNeverReportContacts) {
  auto wall = box("wall", 200, 100, {40, 200}, {.type = BodyType::Static});
  auto bullet = box("bullet", 50, 100, {10, 10}, {.type = BodyType::Kinematic});
  listen(bullet);
  listen(wall);
  engine.tweens.to(0, bullet, {.time = 500, .x = 350});
  engine.runUntil(300);
  bullet->x = 200;
  engine.runUntil(1000);
  EXPECT_TRUE(log.empty());
}

TEST_F(Physics, DroppedBoxLandsOnTheFloorAndStays) {
  floor();
  auto crate = box("crate", 240, 100, {20, 20}, dynamic());
  listen(crate);
  engine.runUntil(500);
  // The two bounds catch the crate in mid-air: it has left 100 by more than 10, yet is still short
  // of 280, where it comes to rest (290 less half its height).
  EXPECT_GT(crate->y, 110) << "it falls";
  EXPECT_LT(crate->y, 270);
  engine.runUntil(3000);
  EXPECT_NEAR(crate->y, 280, 1);
  EXPECT_NEAR(crate->x, 240, 0.5);
  EXPECT_NEAR(crate->rotation, 0, 0.5);
  engine.runUntil(10000);
  EXPECT_NEAR(crate->y, 280, 1);
  EXPECT_NEAR(engine.physics.velocity(*crate).y, 0, 0.5);
  // One line after ten seconds means that the resting contact neither ended nor began anew. Only
  // the end of the line is compared, as the moment of landing is not worked out here.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(log[0].ends_with("crate began floor 0"));
}

// Four boxes start 30 above the floor and change the world from their handlers when they land. The
// victim starts at y 0 with 280 to fall, so it is still in the air when the killer lands and
// removes it.
TEST_F(Physics, CollisionHandlersMayRemoveAddAndMoveBodies) {
  floor();
  const BodyDef twoFixtures{.type = BodyType::Dynamic, .fixtures = {FixtureDef{}, FixtureDef{.sensor = true}}};
  auto doomed = box("doomed", 60, 250, {20, 20}, twoFixtures);
  auto spawner = box("spawner", 140, 250, {20, 20}, dynamic());
  auto mover = box("mover", 220, 250, {20, 20}, dynamic());
  auto killer = box("killer", 300, 250, {20, 20}, dynamic());
  auto victim = box("victim", 380, 0, {20, 20}, dynamic());
  eng::Obj late;
  auto began = [](const eng::CollisionEvent& e) { return e.phase == ContactPhase::Began; };
  doomed->onCollision = [&](const eng::CollisionEvent& e) {
    // The removal leaves the display object alone, and the second report asks to remove a body
    // that may already be gone; that must do no harm.
    if (began(e)) engine.physics.removeBody(*e.self);  // twice: both fixtures touch
  };
  spawner->onCollision = [&](const eng::CollisionEvent& e) {
    // late doubles as the mark that the spawning is done, so a further contact adds no second
    // body.
    if (!began(e) || late) return;
    late = engine.display.newRect(0, {20, 20}, {});
    late->x = 180;
    late->y = 100;
    engine.physics.addBody(late, dynamic());
  };
  bool moved = false;
  mover->onCollision = [&](const eng::CollisionEvent& e) {
    // The exchange sets the mark as it tests it. The mover lands a second time after its jump, and
    // without the mark it would be sent back up for ever. At 460 it covers 450 to 470, still over
    // the floor, which ends at 480.
    if (!began(e) || std::exchange(moved, true)) return;
    mover->x = 460;
    mover->y = 100;
  };
  killer->onCollision = [&](const eng::CollisionEvent& e) {
    if (began(e)) victim->removeSelf();
  };
  victim->onCollision = [&](const eng::CollisionEvent&) { ADD_FAILURE() << "a removed object reports nothing"; };
  const std::size_t before = engine.physics.bodyCount();
  engine.runUntil(3000);

  EXPECT_FALSE(engine.physics.hasBody(*doomed));
  const double restedAt = doomed->y;
  ASSERT_TRUE(late);
  EXPECT_TRUE(engine.physics.hasBody(*late));
  EXPECT_NEAR(late->y, 280, 1) << "the body added in a handler falls and lands";
  EXPECT_NEAR(mover->x, 460, 1) << "the body moved in a handler stays where it was put";
  EXPECT_NEAR(mover->y, 280, 1);
  EXPECT_FALSE(engine.physics.hasBody(*victim));
  // Two bodies went, doomed's and victim's, and one came, late's: of the six made above, five are
  // left.
  EXPECT_EQ(engine.physics.bodyCount(), before - 2 + 1);
  engine.runUntil(4000);
  EXPECT_EQ(doomed->y, restedAt) << "without a body nothing moves it";
}

TEST_F(Physics, BodiesFollowTheirDisplayObjects) {
  floor();
  auto shelf = box("shelf", 100, 200, {60, 10}, {.type = BodyType::Static});
  auto crate = box("crate", 100, 150, {20, 20}, dynamic());
  engine.runUntil(2000);
  // The shelf's top is 195, so a crate 20 high rests with its centre at 185.
  EXPECT_NEAR(crate->y, 185, 1) << "rests on the shelf";
  // At 400 the shelf covers 370 to 430, clear of the crate at 100 and of the place at 300 it is
  // moved to later.
  shelf->x = 400;  // the static body goes with its object
  engine.runUntil(4000);
  EXPECT_NEAR(crate->y, 280, 1);
  EXPECT_NEAR(crate->x, 100, 1);

  crate->x = 300;  // code moves a dynamic body too
  engine.runUntil(4100);
  EXPECT_NEAR(crate->x, 300, 1);

  const std::size_t before = engine.physics.bodyCount();
  shelf->removeSelf();
  // The count is read after one more frame, which gives the world a step in which to drop the body
  // of the removed object.
  frames(1);
  EXPECT_EQ(engine.physics.bodyCount(), before - 1);
  EXPECT_FALSE(engine.physics.hasBody(*shelf));
}

TEST_F(Physics, StoppedWorldDoesNotStep) {
  floor();
  auto crate = box("crate", 240, 100, {20, 20}, dynamic());
  // Stopped before the first frame, so y must still be exactly 100, with no tolerance.
  engine.physics.stop();
  engine.runUntil(1000);
  EXPECT_EQ(crate->y, 100);
  engine.physics.start();
  engine.runUntil(1100);
  EXPECT_GT(crate->y, 100);
}

// Two crowd members stacked on the floor and an outsider beside the lower
// one, each with a solid box and a sensor over its lower half.
TEST_F(Physics, CrowdMembersPushEachOtherButReportOnlyOutsiders) {
  floor();
  // The second fixture covers the lower half of the 20 x 20 box, from its centre line down to 10
  // below. Members share crowd 1; the outsider has crowd 0.
  const auto withFeet = [](int crowd) {
    return BodyDef{
        .type = BodyType::Dynamic,
        .fixtures = {FixtureDef{}, FixtureDef{.corners = {{10, 0}, {10, 10}, {-10, 10}, {-10, 0}}, .sensor = true}},
        .fixedRotation = true,
        .crowd = crowd};
  };
  auto low = box("low", 240, 270, {20, 20}, withFeet(1));
  auto high = box("high", 240, 245, {20, 20}, withFeet(1));
  // It covers x 245 to 265 and low covers 230 to 250, so the two overlap by 5 from the start and
  // are sure to meet.
  auto outsider = box("outsider", 255, 270, {20, 20}, withFeet(0));
  for (const auto& o : {low, high, outsider}) listen(o);
  engine.runUntil(2000);
  EXPECT_NEAR(high->y, 260, 1) << "it stands on the lower member";
  // Counts lines by their ending, so the time in front does not matter. Contacts may begin more
  // than once, hence "at least one" below.
  const auto heard = [this](const std::string& what) {
    return std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.ends_with(what); });
  };
  for (const char* pair : {"low began high", "high began low"}) {
    for (const char* fixture : {" 0", " 1"}) EXPECT_EQ(heard(pair + std::string(fixture)), 0) << pair << fixture;
  }
  for (const char* seen : {"outsider began low 0", "outsider began low 1", "low began outsider 1"}) {
    EXPECT_GE(heard(seen), 1) << seen;
  }
}

// The same small crowd played twice, its feet once as sensor fixtures and
// once folded into the boxes: three members dropped onto a ledge and the
// floor (one walks off the ledge as a tween moves it), an outsider of its
// own mass that slides into them (how far they go together tells the
// masses apart), and a kinematic bullet that sweeps through them and back. Every report, the feet's included, comes
// in the same frames; the order within a frame is Box2D's own.
TEST(FoldedSensors, ReportWhatTheirFixturesWouldAndKeepTheMass) {
  // Plays the whole scene in an engine of its own, so that the two runs share nothing, and returns
  // every report followed by the final positions. The positions are compared as text with six
  // decimals, so the motion has to agree that closely too.
  const auto play = [](bool fold) {
    eng::Engine e{quietOptions()};
    e.physics.start();
    // Chosen before the first body is added, so every body of the run is made under the same
    // setting.
    e.physics.foldCrowdSensors(fold);
    std::vector<std::string> log;
    std::vector<eng::Obj> all;
    const auto add = [&](const char* name, double x, double y, eng::Size size, BodyDef def) {
      auto o = e.display.newRect(0, size, {});
      o->name = name;
      o->x = x;
      o->y = y;
      o->onCollision = [&log, &e](const eng::CollisionEvent& c) {
        log.push_back(std::to_string(e.clock.now()) + (c.phase == ContactPhase::Began ? " began " : " ended ") +
                      c.self->name + "/" + std::to_string(c.selfFixture) + " " + c.other->name + "/" +
                      std::to_string(c.otherFixture));
      };
      e.physics.addBody(o, def);
      all.push_back(o);
      return o;
    };
    // The feet reach 10 to either side, while the box, 22 wide, reaches 11.
    const BodyDef member{.type = BodyType::Dynamic,
                         .fixtures = {FixtureDef{.friction = 0},
                                      FixtureDef{.corners = {{10, 0}, {10, 10}, {-10, 10}, {-10, 0}}, .sensor = true}},
                         .fixedRotation = true,
                         .crowd = 1};
    add("floor", 240, 300, {480, 20}, {.type = BodyType::Static});
    add("ledge", 100, 200, {80, 10}, {.type = BodyType::Static});
    auto walker = add("walker", 80, 180, {22, 20}, member);
    add("low", 240, 270, {22, 20}, member);
    add("high", 245, 230, {22, 20}, member);
    auto bullet =
        add("bullet", 400, 270, {60, 60}, {.type = BodyType::Kinematic, .fixtures = {FixtureDef{.friction = 0}}});
    auto outsider = add("outsider", 20, 280, {22, 20},
                        {.type = BodyType::Dynamic, .fixtures = {FixtureDef{.friction = 0}}, .fixedRotation = true});
    e.physics.setVelocity(*outsider, {90, 0});
    // The ledge ends at x 140 and the walker is 11 to a side, so it loses its footing once past
    // 151, on its way to 180.
    e.tweens.to(0, walker, {.time = 800, .delay = 300, .x = 180});
    // Three sweeps 600 ms apart: in at 1500, 2100 and 2700, back out 300 ms after each, the last
    // ending at 3200, well before the run does.
    for (int i = 0; i < 3; ++i) {
      e.tweens.to(0, bullet, {.time = 200, .delay = 1500 + 600 * i, .x = 230});
      e.tweens.to(0, bullet, {.time = 200, .delay = 1800 + 600 * i, .x = 400});
    }
    std::vector<std::string> frames;
    while (e.clock.now() < 4000) {
      e.frame();
      // Sorted frame by frame and then appended, so a report that comes a frame early or late
      // still shows as a difference.
      std::sort(log.begin(), log.end());
      frames.insert(frames.end(), log.begin(), log.end());
      log.clear();
    }
    for (const auto& o : all) frames.push_back(o->name + " at " + std::to_string(o->x) + "," + std::to_string(o->y));
    return frames;
  };
  const std::vector<std::string> sensors = play(false), folded = play(true);
  EXPECT_EQ(folded, sensors);
  const auto heard = [&](const std::string& what) {
    return std::count_if(sensors.begin(), sensors.end(), [&](const std::string& l) { return l.ends_with(what); });
  };
  // These counts keep the comparison above from holding emptily: two runs that reported nothing
  // would be equal as well.
  EXPECT_GE(heard("bullet/0 low/1"), 3) << "each sweep meets the feet";
  EXPECT_GE(heard("floor/0 walker/1"), 1) << "the walker lands on its feet";
  EXPECT_EQ(heard("high/1 low/0") + heard("low/1 high/0"), 0) << "feet never meet the crowd";
}

// Two boxes stacked on the floor: one set aside still carries the other; with
// both set aside the upper one drops through to the floor, and each still
// meets the floor and a bullet as before.
TEST_F(Physics, BodiesSetAsidePassThroughOneAnotherOnly) {
  floor();
  auto low = box("low", 240, 270, {20, 20}, dynamic());
  auto high = box("high", 240, 245, {20, 20}, dynamic());
  auto bullet = box("bullet", 50, 200, {10, 10}, {.type = BodyType::Kinematic});
  listen(bullet);
  engine.runUntil(1000);
  ASSERT_NEAR(high->y, 260, 1);
  engine.physics.setAside(*low);
  engine.runUntil(2000);
  EXPECT_NEAR(high->y, 260, 1) << "one body aside still touches the other";
  engine.physics.setAside(*high);
  engine.runUntil(3000);
  // With both aside the two boxes share one place, each with its centre at 280, which is why a
  // single move of the bullet meets both.
  EXPECT_NEAR(high->y, 280, 1) << "it rests on the floor, not on the other";
  EXPECT_NEAR(low->y, 280, 1);
  bullet->x = 240;
  bullet->y = 280;
  frames(1);
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (Strings{"3033 bullet began high 0", "3033 bullet began low 0"}));
}

// Far from everything else, a body set aside falls as a body alone in the
// world does; moved back among the rest, it meets them again.
TEST_F(Physics, ABodySetAsideFarAwayFallsAsAloneAndComesBack) {
  floor();
  // The floor covers only x 0 to 480, so at 3000 and -3000 nothing lies below either box and both
  // fall without end.
  auto aside = box("aside", 3000, 3000, {20, 20}, dynamic());
  auto alone = box("alone", -3000, 3000, {20, 20}, dynamic());
  auto bullet = box("bullet", 50, 200, {10, 10}, {.type = BodyType::Kinematic});
  listen(bullet);
  engine.physics.setAside(*aside);
  engine.runUntil(500);
  EXPECT_FALSE(engine.physics.searched(*aside));
  EXPECT_TRUE(engine.physics.searched(*alone));
  engine.runUntil(8000);  // past Box2D's speed limit of 2 m a step
  EXPECT_NEAR(aside->y, alone->y, 0.01);
  EXPECT_NEAR(engine.physics.velocity(*aside).y, engine.physics.velocity(*alone).y, 0.01);
  EXPECT_GT(aside->y, 3000 + 10000);
  aside->x = 240;
  aside->y = 200;
  bullet->x = 240;
  // Both the body and the bullet were moved since the last frame; one frame must see both moves to
  // report the meeting at 8033.
  frames(1);
  EXPECT_TRUE(engine.physics.searched(*aside));
  EXPECT_EQ(log, (Strings{"8033 bullet began aside 0"}));
}

}  // namespace
}  // namespace enginetest
