#include <string>
#include <vector>

#include "battle/hud.h"
#include "level_fixture.h"

namespace battletest {
namespace {

using eng::Ms;
using eng::TouchPhase;
using game::battle::Level;
constexpr double cx = Level::cx, cy = Level::cy;

class FiringTest : public LevelTest {
protected:
  void press(int id = 0) { touch(TouchPhase::Began, level().L + 50, level().B - 25, id); }
  void release(int id = 0) { touch(TouchPhase::Ended, level().L + 50, level().B - 25, id); }
  // The finger slides off the button and lifts elsewhere: the button never hears of it.
  void slideOff(int id = 0) {
    touch(TouchPhase::Moved, cx, cy, id);
    touch(TouchPhase::Ended, cx, cy, id);
  }
  void grabKnob(int id) { touch(TouchPhase::Began, level().R - 50, level().B - 20, id); }
  void moveKnob(int id, double x) { touch(TouchPhase::Moved, x, level().B - 20, id); }
  void releaseKnob(int id) { touch(TouchPhase::Ended, level().aimKnob->x, level().B - 20, id); }

  // Runs frame by frame to `until` and returns the frames at which the
  // bullet's outward leg took a new timer, that is, at which a cycle of that
  // bullet started.
  std::vector<Ms> cycleStarts(const game::battle::ShotTimers& bullet, Ms until) {
    std::vector<Ms> starts;
    eng::TimerId last = bullet.out;
    while (now() < until) {
      engine->frame();
      if (bullet.out != last) starts.push_back(now());
      last = bullet.out;
    }
    return starts;
  }

  // The times at which the gunshot sound played.
  std::vector<Ms> shots() const {
    std::vector<Ms> out;
    for (const std::string& line : events("sound play Shooting")) out.push_back(std::stoll(line));
    return out;
  }

  // A fresh level, also for a test that plays several rounds.
  void restart(int w = 960, int h = 640) {
    if (engine) TearDown();
    start("level1", w, h);
  }

  bool atRest(const eng::Obj& bullet) const { return bullet->x == cx && bullet->y == cy + 100; }
};

// Frames fall at 0, 33, 66, 100, 133 ... ms. A cycle started at t sends its
// bullet out at the first frame from t+10, back from t+60, and the 50 ms
// return ends one frame later: four frames a cycle.
// The fire button has a picture of its own, darker while a finger holds it.
TEST_F(FiringTest, TheFireButtonLooksLikeOneAndLooksPressedWhileHeld) {
  start("level1");
  runUntil(1000);
  const eng::Obj& button = level().fireButton;
  EXPECT_NE(button->image, level().aimKnob->image);
  EXPECT_EQ(button->image, "firebutton.png");
  press();
  EXPECT_EQ(button->image, "firebuttonover.png");
  release();
  EXPECT_EQ(button->image, "firebutton.png");
}

TEST_F(FiringTest, APressLoopsTheGunshotAndTheShotCycles) {
  start();
  Level& lv = level();
  runUntil(1000);
  press();
  EXPECT_TRUE(lv.firing);
  EXPECT_EQ(lv.muzzleFlash->alpha, 1);
  EXPECT_EQ(lv.tracer[1]->alpha, 1);
  ASSERT_TRUE(lv.shots.rightBullet.out);

  engine->frame();  // 1033: the bullet sets out
  EXPECT_TRUE(atRest(lv.rightBullet));
  engine->frame();  // 1066: two thirds of the way, and turning back
  EXPECT_NEAR(lv.rightBullet->x, cx + 160 * 0.66, 1e-9);
  EXPECT_EQ(lv.rightBullet->y, cy + 100);

  EXPECT_EQ(cycleStarts(lv.shots.rightBullet, 1700), (std::vector<Ms>{1133, 1266, 1400, 1533, 1666}));
  EXPECT_EQ(shots(), (std::vector<Ms>{1000, 1100, 1200, 1300, 1400, 1500, 1600, 1700}));
  EXPECT_FALSE(lv.shots.leftBullet.out) << "the left bullet never flew";
  EXPECT_TRUE(atRest(lv.leftBullet));
}

TEST_F(FiringTest, TheCycleTakesBulletAndPoseAtItsStartAndTheTargetTenMsLater) {
  start();
  Level& lv = level();
  runUntil(1000);
  press();
  // Changed after the start but before the shot leaves.
  lv.bulletSide = 2;
  lv.aimPose = 3;
  lv.shotTargetX = cx + 100;
  lv.shotTargetY = cy;
  engine->frame();  // 1033: the shot leaves; later changes do not reach it
  lv.shotTargetX = cx - 200;
  lv.shotTargetY = cy - 100;
  engine->frame();  // 1066
  EXPECT_NEAR(lv.rightBullet->x, cx + 100 * 0.66, 1e-9);
  EXPECT_NEAR(lv.rightBullet->y, cy + 100 - 100 * 0.66, 1e-9);
  EXPECT_TRUE(atRest(lv.leftBullet));
  // The tracer follows pose 8's path from (cx, cy+118) to (tx, ty+50).
  EXPECT_NEAR(lv.tracer[1]->x, cx + 100 * 0.66, 1e-9);
  EXPECT_NEAR(lv.tracer[1]->y, cy + 118 + (50 - 118) * 0.66, 1e-9);

  // The next cycle flies the left bullet.
  EXPECT_EQ(cycleStarts(lv.shots.leftBullet, 1200), (std::vector<Ms>{1133}));
  EXPECT_NEAR(lv.leftBullet->x, cx - 200 * 0.68, 1e-9) << "out from 1166, 34 ms into its 50";
  EXPECT_TRUE(atRest(lv.rightBullet));
}

// Where the tracer flies, by pose: its out point from the target and its back point.
TEST_F(FiringTest, TheTracerPathFollowsThePose) {
  struct Path {
    int pose;
    double outDx, outDy, backY;
  };
  const Path paths[] = {{1, 0, 50, 116}, {3, -150, 0, 104}, {6, 150, 0, 104}, {7, 0, 100, 116}};
  for (const Path& p : paths) {
    SCOPED_TRACE("pose " + std::to_string(p.pose));
    restart();
    Level& lv = level();
    lv.aimPose = p.pose;
    lv.shotTargetX = cx + 100;
    lv.shotTargetY = cy - 50;
    runUntil(1000);
    press();
    runUntil(1066);
    EXPECT_NEAR(lv.tracer[1]->x, cx + (100 + p.outDx) * 0.66, 1e-9);
    EXPECT_NEAR(lv.tracer[1]->y, cy + 118 + (-50 + p.outDy - 118) * 0.66, 1e-9);
    runUntil(1133);
    EXPECT_EQ(lv.tracer[1]->x, cx);
    EXPECT_EQ(lv.tracer[1]->y, cy + p.backY);
  }
}

// Released while the return leg waits (1033) or while it flies (1100): no
// further cycle, the sound stops, and every piece of the shot comes to rest.
TEST_F(FiringTest, AReleaseEndsTheShooting) {
  for (Ms releaseAt : {Ms{1033}, Ms{1100}}) {
    SCOPED_TRACE("release at " + std::to_string(releaseAt));
    restart();
    Level& lv = level();
    lv.diamondPop->alpha = 1;
    runUntil(1000);
    press();
    const eng::TimerId firstCycle = lv.shots.rightBullet.out;
    runUntil(releaseAt);
    release();
    EXPECT_FALSE(lv.firing);
    EXPECT_TRUE(atRest(lv.rightBullet));
    EXPECT_EQ(lv.muzzleFlash->alpha, 0);
    EXPECT_EQ(lv.diamondPop->alpha, 0);

    EXPECT_TRUE(cycleStarts(lv.shots.rightBullet, 2000).empty());
    EXPECT_EQ(lv.shots.rightBullet.out, firstCycle);
    EXPECT_LE(shots().back(), releaseAt);
    EXPECT_TRUE(atRest(lv.rightBullet)) << "no bullet is left out at the target";
    EXPECT_EQ(lv.tracer[1]->alpha, 0);
    EXPECT_EQ(lv.tracer[1]->x, cx);
    EXPECT_EQ(lv.tracer[1]->y, cy + 104);
    EXPECT_EQ(lv.muzzleFlash->alpha, 0);
    EXPECT_EQ(lv.gunmanGun->x, cx - 34) << "the gun rests 3 units behind its aim";
  }
}

// Without a release on the button the cycles go on until the aim knob is
// touched, and the sound until the knob moves.
// The fire button holds its touch from press to lift: a finger that slides
// off and lifts far away ends the shots all the same.
TEST_F(FiringTest, AFingerThatSlidesOffAndLiftsElsewhereEndsTheShots) {
  start();
  Level& lv = level();
  runUntil(5000);
  press();
  runUntil(5500);
  touch(TouchPhase::Moved, 200, 200);
  EXPECT_TRUE(lv.firing) << "still held, off the button";
  EXPECT_EQ(lv.fireButton->image, "firebuttonover.png");
  runUntil(6000);
  const auto fired = shots().size();
  touch(TouchPhase::Ended, 200, 200);
  EXPECT_FALSE(lv.firing);
  EXPECT_EQ(lv.fireButton->image, "firebutton.png");
  runUntil(15100);
  EXPECT_EQ(shots().size(), fired) << "no gunshot after the lift";
  EXPECT_TRUE(atRest(lv.rightBullet));
}

// A knob move while a shot is out holds its pending return leg until the
// knob is let go; the shot then finishes and the chain stops.
TEST_F(FiringTest, AKnobMoveHoldsThePendingLegUntilTheKnobIsLetGo) {
  start();
  Level& lv = level();
  runUntil(1000);
  press();
  runUntil(1033);
  grabKnob(1);
  moveKnob(1, lv.R - 50);
  const eng::TimerId back = lv.shots.rightBullet.back;
  EXPECT_TRUE(engine->timers.paused(back));
  EXPECT_TRUE(atRest(lv.rightBullet));
  runUntil(1500);
  EXPECT_TRUE(engine->timers.paused(back));
  EXPECT_TRUE(atRest(lv.rightBullet));
  EXPECT_EQ(shots(), (std::vector<Ms>{1000}));

  // The fire finger still holds the button: the shots start again along the new aim.
  releaseKnob(1);
  EXPECT_FALSE(engine->timers.alive(back)) << "the held leg ended with the old aim";
  EXPECT_TRUE(lv.firing);
  EXPECT_EQ(shots().back(), 1500);
  EXPECT_FALSE(cycleStarts(lv.shots.rightBullet, 1800).empty());
}

// After a slide-off a second press restarts the one sound loop on its own
// beat and starts a second chain beside the first; a release ends both.
// Whoever holds the fire button and whoever moves the aim (a finger or the
// mouse, the keys, a controller), the shots start again as the aim is let go.
TEST_F(FiringTest, AnyMixOfFireAndAimShootsOnAfterTheAim) {
  enum class By { Touch, Keys, Pad };
  for (const By fire : {By::Touch, By::Keys, By::Pad}) {
    for (const By aim : {By::Touch, By::Keys, By::Pad}) {
      SCOPED_TRACE("fire " + std::to_string(int(fire)) + ", aim " + std::to_string(int(aim)));
      restart();
      Level& lv = level();
      runUntil(5000);
      if (fire == By::Touch) press(1);
      if (fire == By::Keys) engine->controls.key("space", eng::KeyPhase::Down);
      if (fire == By::Pad) engine->controls.pad("a", 1);
      runUntil(6000);
      if (aim == By::Touch) {
        grabKnob(2);
        for (int dx = 1; dx <= 30; ++dx) moveKnob(2, lv.R - 50 - dx);
      }
      if (aim == By::Keys) engine->controls.key("left", eng::KeyPhase::Down);
      if (aim == By::Pad) engine->controls.pad("leftx", -1);
      runUntil(6500);
      EXPECT_FALSE(lv.firing) << "moving the aim stops the shots";
      if (aim == By::Touch) releaseKnob(2);
      if (aim == By::Keys) engine->controls.key("left", eng::KeyPhase::Up);
      if (aim == By::Pad) engine->controls.pad("leftx", 0);
      const auto before = shots().size();
      runUntil(7500);
      EXPECT_TRUE(lv.firing);
      EXPECT_GE(shots().size(), before + 9) << "a gunshot every 100 ms along the new aim";
    }
  }
}

// Two fingers on the button hold it once: one chain of shots, which ends
// when the last of them lifts.
TEST_F(FiringTest, TwoFingersOnTheButtonMakeOneChain) {
  start();
  runUntil(1000);
  press(0);
  runUntil(1066);
  press(1);
  EXPECT_EQ(cycleStarts(level().shots.rightBullet, 1700), (std::vector<Ms>{1133, 1266, 1400, 1533, 1666}));
  release(0);
  EXPECT_TRUE(level().firing) << "the other finger still holds it";
  EXPECT_EQ(cycleStarts(level().shots.rightBullet, 2000), (std::vector<Ms>{1800, 1933}));
  release(1);
  runUntil(2200);
  EXPECT_TRUE(cycleStarts(level().shots.rightBullet, 3000).empty());
  EXPECT_TRUE(atRest(level().rightBullet));
}

TEST_F(FiringTest, APressWhileFireIsDisabledDoesNothing) {
  start();
  Level& lv = level();
  lv.fireEnabled = false;
  press();
  release();
  EXPECT_TRUE(shots().empty());
  EXPECT_FALSE(lv.shots.rightBullet.out);
  EXPECT_EQ(lv.muzzleFlash->alpha, 0);
  EXPECT_EQ(lv.tracer[1]->alpha, 0);

  // A loop still running from before is stopped by the last lift all the same.
  restart();
  Level& again = level();
  runUntil(1000);
  press(0);
  runUntil(1233);
  again.fireEnabled = false;
  again.diamondPop->alpha = 1;
  press(1);
  EXPECT_EQ(shots(), (std::vector<Ms>{1000, 1100, 1200}));
  runUntil(1266);
  release(0);
  release(1);
  runUntil(1600);
  EXPECT_EQ(shots(), (std::vector<Ms>{1000, 1100, 1200}));
  EXPECT_EQ(again.diamondPop->alpha, 0);
  EXPECT_FALSE(again.firing);
}

// The bullets are what kill: a flying bullet touches what lies on its way.
TEST_F(FiringTest, AFlyingBulletReportsItsContacts) {
  struct Side {
    int side;
    double targetX;
    const char* tag;
  };
  for (const Side& s : {Side{1, cx + 160, "BulletLeftColid"}, Side{2, cx - 160, "BulletLeftColidTwo"}}) {
    SCOPED_TRACE(s.tag);
    restart();
    Level& lv = level();
    lv.bulletSide = s.side;
    lv.shotTargetX = s.targetX;
    lv.shotTargetY = cy + 100;
    std::vector<std::string> hits;
    for (const eng::Obj& bullet : {lv.rightBullet, lv.leftBullet}) {
      probeContacts(bullet, [&](const eng::CollisionEvent& e) {
        if (e.phase == eng::ContactPhase::Began) hits.push_back(e.self->tag);
      });
    }
    runUntil(1000);
    // A small dynamic body on the way, made just now so that it has not
    // fallen far by the time the shot passes.
    eng::Obj probe = lv.scene.rect({20, 20}, {});
    probe->x = cx + (s.targetX - cx) * 0.6;
    probe->y = cy + 100;
    eng::BodyDef def;
    def.type = eng::BodyType::Dynamic;
    def.fixtures[0].sensor = true;
    engine->physics.addBody(probe, def);
    press();
    runUntil(1133);
    EXPECT_EQ(hits, (std::vector<std::string>{s.tag}));
  }
}

// A bullet kills only while its shot is in flight: one at rest in the
// tunnel mouth touches a monster that falls onto it and kills nothing.
TEST_F(FiringTest, ABulletAtRestKillsNothing) {
  for (int side : {1, 2}) {
    SCOPED_TRACE(side);
    restart();
    Level& lv = level();
    runUntil(1000);
    int contacts = 0;
    for (const eng::Obj& bullet : {lv.rightBullet, lv.leftBullet}) {
      probeContacts(bullet, [&](const eng::CollisionEvent& e) {
        if (e.phase == eng::ContactPhase::Began && e.other && e.other->tag == "1") ++contacts;
      });
    }
    auto& list = side == 1 ? lv.leftMonsters : lv.rightMonsters;
    (side == 1 ? lv.leftMonsterCount : lv.rightMonsterCount) = 1;
    eng::Obj m = lv.scene.image("frame-1.png", eng::Size{22, 20});
    m->x = cx;
    m->y = cy + 100;
    m->tag = "1";
    eng::BodyDef def;
    def.type = eng::BodyType::Dynamic;
    engine->physics.addBody(m, def);
    list[1] = m;
    runUntil(1100);
    EXPECT_GT(contacts, 0) << "it lies on the bullet";
    EXPECT_EQ(m->alpha, 1);
    EXPECT_EQ(lv.round.diamonds(), 0);
  }
}

// Nobody fires, so nobody scores, all round long (until the bombs end it).
TEST_F(FiringTest, ARoundWithNoShotScoresNoKill) {
  restart();
  Level& lv = level();
  while (lv.round.gameSecond < 224 && !hasLost(lv)) runUntil(now() + 1000);
  EXPECT_GT(lv.round.gameSecond, 60);
  EXPECT_EQ(lv.hits.killCount, 0);
  EXPECT_EQ(lv.round.diamonds(), 0);
}

}  // namespace
}  // namespace battletest
