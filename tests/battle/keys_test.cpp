#include <algorithm>
#include <set>

#include "level_fixture.h"

namespace battletest {
namespace {

using eng::KeyPhase;

class KeysTest : public LevelTest {
protected:
  void key(const std::string& name, KeyPhase phase) { engine->controls.key(name, phase); }
  std::vector<eng::Ms> gunshots() const {
    std::vector<eng::Ms> out;
    for (const std::string& line : events("sound play Shooting")) out.push_back(std::stoll(line));
    return out;
  }
};

// The keys go through the knob's and the fire button's own touch handlers,
// so each rule of aiming and firing holds: the knob's moves stop the gunshot
// loop, and letting the aim key go with fire held shoots on along the new aim.
TEST_F(KeysTest, HoldingFireAndTappingTheAimKeepsShootingAlongEachNewAim) {
  start();
  runUntil(5000);
  key("space", KeyPhase::Down);
  runUntil(5200);
  key("left", KeyPhase::Down);
  runUntil(5700);
  EXPECT_FALSE(level().firing) << "touching the knob ends the fire chain";
  const double knobX = level().aimKnob->x;
  EXPECT_LT(knobX, level().R - 50 - 10);
  key("left", KeyPhase::Up);
  const int poseAfterSweep = level().aimPose;
  runUntil(6000);
  key("space", KeyPhase::Up);

  const auto shots = gunshots();
  const auto during = std::count_if(shots.begin(), shots.end(), [](eng::Ms t) { return t > 5250 && t < 5700; });
  const auto after = std::count_if(shots.begin(), shots.end(), [](eng::Ms t) { return t >= 5700 && t <= 6000; });
  EXPECT_EQ(during, 0) << "no gunshots while the knob moves";
  EXPECT_GE(after, 3) << "the shots went on after the aim key's release";
  EXPECT_TRUE(level().fireEnabled);
  EXPECT_EQ(level().aimKnob->x, knobX) << "the knob stays where the key left it";
  EXPECT_NE(poseAfterSweep, 8);
}

TEST_F(KeysTest, AFullSweepCarriesTheAimAcrossEveryZone) {
  start();
  runUntil(4000);
  std::set<int> poses;
  key("left", KeyPhase::Down);
  for (eng::Ms t = 4000; t <= 5600; t += 33) {
    runUntil(t);
    poses.insert(level().aimPose);
  }
  key("left", KeyPhase::Up);
  EXPECT_EQ(level().aimKnob->x, level().aim.knobMinX);
  // From low on the right, up it, over the top and down the left side.
  for (int pose : {7, 8, 6, 5, 4, 3, 2, 1}) EXPECT_TRUE(poses.count(pose)) << "pose " << pose;
}

TEST_F(KeysTest, ThePauseKeyPausesTheRound) {
  start();
  runUntil(5000);
  key("p", KeyPhase::Down);
  key("p", KeyPhase::Up);
  EXPECT_TRUE(level().round.paused);
}

}  // namespace
}  // namespace battletest
