/*
 * Checks the figures of a round, how the HUD shows them and the win or loss they lead to. Many
 * tests call energyTick directly, which drains the energy, applies the decay and checks for the
 * end of the round without any time passing. Others run frames, so that the round's own timers
 * tick once a second. The fixture starts no level, so each test picks its scene with start before
 * it uses lv().
 */
#include "battle/hud.h"

#include <algorithm>
#include <map>

#include "level_fixture.h"

namespace battletest {
namespace {

using eng::Obj;
using game::battle::energyTick;
using game::battle::Level;
constexpr double cx = Level::cx;

// Hard keeps the drain of 0.4 a second and bombs of 20; Easy's gentler
// values have a test of their own.
class HudTest : public LevelTest {
protected:
  Level& lv() { return level(); }
  // Energy ticks run by hand at time 0, so no timer of the round interferes.
  void ticks(int n) {
    for (int i = 0; i < n; ++i) energyTick(lv());
  }
  bool lost() { return hasLost(lv()); }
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
  EXPECT_EQ(lv().round.energy(), 94);
  EXPECT_EQ(h.energyBar->width, 94);
  // 47 is half of the full 94, so the bar's left end lies at cx + 34; that end stays put as the
  // bar shrinks.
  EXPECT_EQ(h.energyBar->x - 47, cx + 34);
  EXPECT_EQ(h.energyFrame->image, "Energybar.png");
  // Built in the HUD's order, the frame over the bar.
  const auto& kids = h.energyBar->parent()->children();
  // Gives an object's place in the parent's child list; a later child is drawn over an earlier
  // one.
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
  start("level2");
  ticks(10);
  EXPECT_NEAR(lv().round.energy(), 90, 1e-9);
  // After ten ticks 94 - 10 * 0.4 = 90 is left, which puts the centre at cx + 34 + 45.
  EXPECT_NEAR(lv().hud.energyBar->x - lv().round.energy() / 2, cx + 34, 1e-9);
  EXPECT_EQ(lv().round.energyTicks(), 10);
}

TEST_F(HudTest, WithNoBombHitTheRoundIsLostOnThe233rdTick) {
  start("level2");
  // 232 ticks take 92.8 and leave 1.2; one more leaves 0.8. The round is lost below 1, not at 0.
  ticks(232);
  EXPECT_FALSE(hasLost(lv()));
  EXPECT_NEAR(lv().round.energy(), 1.2, 1e-6);
  ticks(1);
  EXPECT_TRUE(lost());
  EXPECT_NEAR(lv().round.energy(), 0.8, 1e-6);
  EXPECT_FALSE(lv().spawning);
}

TEST_F(HudTest, OneBombHitLosesTheRoundOnThe183rdTick) {
  start("level2");
  // The hit takes 94 to 74, as much as 50 ticks would: 182 ticks then leave 1.2 and the next one
  // 0.8.
  lv().round.hit(20);
  ticks(182);
  EXPECT_FALSE(hasLost(lv()));
  ticks(1);
  EXPECT_TRUE(lost());
}

TEST_F(HudTest, ABombOnAnAlmostEmptyBarEmptiesItAndTheNextTickLoses) {
  start("level2");
  struct Case {
    double before, bomb;
  };
  // The bomb takes more than is left, exactly what is left, or finds the bar empty; the energy
  // ends at 0 in each case and does not go negative.
  for (const Case c : {Case{15, 20}, Case{0.3, 20}, Case{20, 20}, Case{0, 20}}) {
    lv().round.setEnergy(c.before);
    lv().round.hit(c.bomb);
    // Carries the round's new energy over to the bar before its width is read.
    game::battle::drawRound(lv());
    EXPECT_EQ(lv().round.energy(), 0) << c.before;
    EXPECT_EQ(lv().hud.energyBar->width, 0) << c.before;
  }
  EXPECT_FALSE(hasLost(lv())) << "the bomb itself ends nothing";
  ticks(1);
  EXPECT_EQ(lv().round.energy(), 0) << "the drain stops at 0 too";
  EXPECT_TRUE(lost());
}

TEST_F(HudTest, TheDecayStopsAtNoDiamonds) {
  start("level2");
  lv().round.addDiamonds(5);
  ticks(1);
  EXPECT_EQ(lv().round.diamonds(), 5) << "no decay before game second 90";
  // Set by hand here, so that the test need not play to game second 90.
  lv().round.diamondDecay = true;
  ticks(1);
  EXPECT_EQ(lv().round.diamonds(), 0);
  EXPECT_EQ(lv().hud.diamondCount->text, "0");
  ticks(1);
  EXPECT_EQ(lv().hud.diamondCount->text, "0");
  lv().round.addDiamonds(10);
  EXPECT_EQ(lv().round.diamonds(), 10) << "and counts up again from there";
}

TEST_F(HudTest, TheClockShowsWholeSecondsAsAPlainNumber) {
  start("level2");
  // The last frame before the first full second.
  runUntil(966);
  EXPECT_EQ(lv().hud.clockText->text, "0");
  runUntil(1000);
  EXPECT_EQ(lv().hud.clockText->text, "1");
  runUntil(21000);  // before the first bomb can fall
  EXPECT_EQ(lv().round.clockSeconds(), 21);
  EXPECT_EQ(lv().hud.clockText->text, "21") << "not minutes and seconds";
  EXPECT_EQ(lv().round.energyTicks(), 21);
  // 21 ticks of 0.4 take 8.4, which leaves 85.6.
  EXPECT_NEAR(lv().round.energy(), 94 - 21 * 0.4, 1e-6);
}

TEST_F(HudTest, TheTargetCheckOfTheTickWinsAndStopsBothTicks) {
  start("level2");
  runUntil(3000);
  // These diamonds come without a kill, so it is the tick at 4000 that finds the target reached.
  lv().round.addDiamonds(lv().profile.targetDiamonds);
  runUntil(4000);
  EXPECT_TRUE(hasWon(lv()));
  EXPECT_EQ(lv().round.energyTicks(), 0) << "0 again at a win";
  const int clock = lv().round.clockSeconds();
  const double energy = lv().round.energy();
  runUntil(8000);
  EXPECT_EQ(lv().round.energyTicks(), 0);
  EXPECT_EQ(lv().round.energy(), energy);
  EXPECT_EQ(lv().round.clockSeconds(), clock);
  EXPECT_FALSE(lv().spawning);
}

TEST_F(HudTest, WhenTheEnergyRunsOutInTheTickOfTheTargetTheRoundIsLostOnly) {
  start("level2");
  // The tick takes the energy to 0.8, under the limit of 1, while the count already stands at the
  // target; the loss is checked first.
  lv().round.setEnergy(1.2);
  lv().round.addDiamonds(lv().profile.targetDiamonds);
  ticks(1);
  EXPECT_TRUE(hasLost(lv()));
  EXPECT_FALSE(hasWon(lv())) << "a round ends once";
}

TEST_F(HudTest, TheEnergyOutPathStopsTheClockAndClearsTheMonsters) {
  start("level2");
  runUntil(6000);  // two spawns are out
  ASSERT_GE(lv().leftMonsterCount, 1);
  // 1.3 - 0.4 = 0.9 is enough to lose, although the bar is not empty.
  lv().round.setEnergy(1.3);
  energyTick(lv());
  EXPECT_TRUE(lost());
  const int clock = lv().round.clockSeconds();
  EXPECT_FALSE(lv().leftMonsters[1]);
  runUntil(9000);
  EXPECT_EQ(lv().round.clockSeconds(), clock);
}

TEST_F(HudTest, PausedTicksNeitherDrainNorDecayNorCount) {
  start("level2");
  lv().round.diamondDecay = true;
  // Holds the scene's clock while the frames run on; five ticks would otherwise have taken 2 from
  // the energy.
  engine->clock.hold(lv().scene.id());
  runUntil(5000);
  EXPECT_EQ(lv().round.energy(), 94);
  EXPECT_EQ(lv().round.diamonds(), 0);
  EXPECT_EQ(lv().round.clockSeconds(), 0);
}

TEST_F(HudTest, TheDumpPublishesEnergyAndDiamondCount) {
  start("level2");
  lv().round.addDiamonds(25);
  lv().round.hit(4);
  eng::StateDump out;
  lv().publish(out);
  // Copied into a map for lookup by name; a name that was not published would read as an empty
  // string and fail the comparison.
  std::map<std::string, std::string> values(out.values().begin(), out.values().end());
  EXPECT_EQ(values["energy"], "90");
  EXPECT_EQ(values["diamondCount"], "25");
}

}  // namespace
}  // namespace battletest
