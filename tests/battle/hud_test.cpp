#include "battle/hud.h"

#include <algorithm>
#include <map>

#include "level_fixture.h"

namespace battletest {
namespace {

using eng::Obj;
using game::battle::DiamondCount;
using game::battle::Energy;
using game::battle::EnergyTick;
using game::battle::Level;
constexpr double cx = Level::cx;

class HudTest : public LevelTest {
protected:
  Level& lv() { return level(); }
  // Energy ticks run by hand at time 0, so no timer of the round interferes.
  void ticks(int n) {
    for (int i = 0; i < n; ++i) EnergyTick(lv());
  }
  bool lost() const { return !const_cast<HudTest*>(this)->lv().losePending; }
};

TEST_F(HudTest, TheHudIsBuiltInItsPlacesWhenTheLevelIsShown) {
  start("level1");
  const auto& h = lv().hud;
  const double T = lv().T;
  EXPECT_EQ(h.diamondBarBack->image, "diobarback.png");
  EXPECT_EQ(h.diamondBarBack->x, cx - 58);
  EXPECT_EQ(h.diamondBarBack->y, T + 22);
  EXPECT_EQ(h.killBar->width, 1);
  EXPECT_EQ(h.killBar->x - h.killBar->width / 2, cx - 94);
  EXPECT_EQ(h.killBar->y, T + 20);
  EXPECT_EQ(h.diamondCount->text, "0");
  EXPECT_EQ(h.diamondCount->font, "Digitalt.ttf");
  EXPECT_EQ(h.diamondCount->fontSize, 18);
  EXPECT_EQ(h.targetText->text, "Target: 5300");
  EXPECT_EQ(h.clockText->text, "0");
  EXPECT_EQ(h.clockText->x, lv().L + 20);
  EXPECT_EQ(Energy(lv()), 94);
  EXPECT_EQ(h.energyBar->width, 94);
  EXPECT_EQ(h.energyBar->x - 47, cx + 34);
  EXPECT_EQ(h.energyFrame->image, "Energybar.png");
  // Built in the HUD's order, the frame over the bar.
  const auto& kids = h.energyBar->parent()->children();
  auto at = [&kids](const Obj& o) { return std::find(kids.begin(), kids.end(), o) - kids.begin(); };
  EXPECT_LT(at(h.diamondBarBack), at(h.killBar));
  EXPECT_LT(at(h.killBar), at(h.diamondBar));
  EXPECT_LT(at(h.energyBar), at(h.energyFrame));
}

TEST_F(HudTest, OnHardTheTargetReads6500) {
  start("level2");
  EXPECT_EQ(lv().hud.targetText->text, "Target: 6500");
}

TEST_F(HudTest, TheEnergyShortensFromItsRightEnd) {
  start("level1");
  ticks(10);
  EXPECT_NEAR(Energy(lv()), 90, 1e-9);
  EXPECT_NEAR(lv().hud.energyBar->x - Energy(lv()) / 2, cx + 34, 1e-9);
  EXPECT_EQ(lv().energyTicks, 10);
}

TEST_F(HudTest, WithNoBombHitTheRoundIsLostOnThe233rdTick) {
  start("level1");
  ticks(232);
  EXPECT_TRUE(lv().losePending);
  EXPECT_NEAR(Energy(lv()), 1.2, 1e-6);
  ticks(1);
  EXPECT_TRUE(lost());
  EXPECT_NEAR(Energy(lv()), 0.8, 1e-6);
  EXPECT_FALSE(lv().spawning);
}

TEST_F(HudTest, OneBombHitLosesTheRoundOnThe183rdTick) {
  start("level1");
  game::battle::LowerEnergy(lv(), 20);
  ticks(182);
  EXPECT_TRUE(lv().losePending);
  ticks(1);
  EXPECT_TRUE(lost());
}

TEST_F(HudTest, ABombOnAnAlmostEmptyBarEmptiesItAndTheNextTickLoses) {
  start("level1");
  struct Case {
    double before, bomb;
  };
  for (const Case c : {Case{15, 20}, Case{0.3, 20}, Case{20, 20}, Case{0, 20}}) {
    game::battle::SetEnergy(lv(), c.before);
    game::battle::LowerEnergy(lv(), c.bomb);
    EXPECT_EQ(Energy(lv()), 0) << c.before;
    EXPECT_EQ(lv().hud.energyBar->width, 0) << c.before;
  }
  EXPECT_TRUE(lv().losePending) << "the bomb itself ends nothing";
  ticks(1);
  EXPECT_EQ(Energy(lv()), 0) << "the drain stops at 0 too";
  EXPECT_TRUE(lost());
}

TEST_F(HudTest, TheDecayStopsAtNoDiamonds) {
  start("level1");
  game::battle::AddDiamonds(lv(), 5);
  ticks(1);
  EXPECT_EQ(DiamondCount(lv()), 5) << "no decay before game second 90";
  lv().diamondDecay = true;
  ticks(1);
  EXPECT_EQ(DiamondCount(lv()), 0);
  EXPECT_EQ(lv().hud.diamondCount->text, "0");
  ticks(1);
  EXPECT_EQ(lv().hud.diamondCount->text, "0");
  game::battle::AddDiamonds(lv(), 10);
  EXPECT_EQ(DiamondCount(lv()), 10) << "and counts up again from there";
}

TEST_F(HudTest, TheClockShowsWholeSecondsAsAPlainNumber) {
  start("level1");
  runUntil(966);
  EXPECT_EQ(lv().hud.clockText->text, "0");
  runUntil(1000);
  EXPECT_EQ(lv().hud.clockText->text, "1");
  runUntil(21000);  // before the first bomb can fall
  EXPECT_EQ(lv().clockSeconds, 21);
  EXPECT_EQ(lv().hud.clockText->text, "21") << "not minutes and seconds";
  EXPECT_EQ(lv().energyTicks, 21);
  EXPECT_NEAR(Energy(lv()), 94 - 21 * 0.4, 1e-6);
}

TEST_F(HudTest, TheTargetCheckOfTheTickWinsAndStopsBothTicks) {
  start("level1");
  runUntil(3000);
  game::battle::AddDiamonds(lv(), lv().profile.targetDiamonds);
  runUntil(4000);
  EXPECT_FALSE(lv().winPending);
  EXPECT_EQ(lv().energyTicks, 0) << "0 again at a win";
  const int clock = lv().clockSeconds;
  const double energy = Energy(lv());
  runUntil(8000);
  EXPECT_EQ(lv().energyTicks, 0);
  EXPECT_EQ(Energy(lv()), energy);
  EXPECT_EQ(lv().clockSeconds, clock);
  EXPECT_FALSE(lv().spawning);
}

TEST_F(HudTest, WhenTheEnergyRunsOutInTheTickOfTheTargetTheRoundIsLostOnly) {
  start("level1");
  game::battle::SetEnergy(lv(), 1.2);
  game::battle::AddDiamonds(lv(), lv().profile.targetDiamonds);
  ticks(1);
  EXPECT_FALSE(lv().losePending);
  EXPECT_TRUE(lv().winPending) << "a round ends once";
}

TEST_F(HudTest, TheEnergyOutPathStopsTheClockAndParksTheMonsters) {
  start("level1");
  runUntil(6000);  // two spawns are out
  ASSERT_GE(lv().leftMonsterCount, 1);
  game::battle::SetEnergy(lv(), 1.3);
  EnergyTick(lv());
  EXPECT_TRUE(lost());
  const int clock = lv().clockSeconds;
  EXPECT_EQ(lv().leftMonsters[1]->alpha, 0);
  EXPECT_EQ(lv().leftMonsters[1]->x, cx + 2000);
  runUntil(9000);
  EXPECT_EQ(lv().clockSeconds, clock);
}

TEST_F(HudTest, PausedTicksNeitherDrainNorDecayNorCount) {
  start("level1");
  lv().diamondDecay = true;
  lv().levelTimers.pause("PowerPlayActiveCountDown");
  lv().levelTimers.pause("MaintimeLineCounterDown");
  runUntil(5000);
  EXPECT_EQ(Energy(lv()), 94);
  EXPECT_EQ(DiamondCount(lv()), 0);
  EXPECT_EQ(lv().clockSeconds, 0);
}

TEST_F(HudTest, TheDumpPublishesEnergyAndDiamondCount) {
  start("level1");
  game::battle::AddDiamonds(lv(), 25);
  game::battle::LowerEnergy(lv(), 4);
  eng::StateDump out;
  lv().publish(out);
  std::map<std::string, std::string> values(out.values().begin(), out.values().end());
  EXPECT_EQ(values["energy"], "90");
  EXPECT_EQ(values["diamondCount"], "25");
}

}  // namespace
}  // namespace battletest
