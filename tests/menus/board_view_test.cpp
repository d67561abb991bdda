#include "menus/board_view.h"

#include <gtest/gtest.h>

#include "menus_fixture.h"

namespace menutest {
namespace {

constexpr long long kDay = 1798070400;  // 24 Dec 2026

std::vector<const eng::DisplayObject*> textsOf(const eng::DisplayObject& group) {
  std::vector<const eng::DisplayObject*> out;
  for (const auto& child : group.children()) {
    if (child->kind == eng::ObjectKind::Text) out.push_back(child.get());
  }
  return out;
}

TEST(BoardText, TimesAsMinutesAndSecondsDatesInUtc) {
  EXPECT_EQ(game::boardTime(0), "0:00");
  EXPECT_EQ(game::boardTime(65), "1:05");
  EXPECT_EQ(game::boardTime(3600), "60:00");
  EXPECT_EQ(game::boardDate(kDay), "24 Dec 2026");
  EXPECT_EQ(game::boardDate(kDay - 1), "23 Dec 2026");
}

TEST_F(Menus, TheBoardsShowTheBestTimesTheLatestInGoldAndAnEmptyBoardSaysSo) {
  eng::ScoreStore& scores = services->scores();
  for (int i = 0; i < 12; ++i) scores.add("tunnelgunner.easy", 200 - i * 10, kDay + i * 86400, "Ace");
  scores.add("tunnelgunner.easy", 150, kDay, "Ace");  // the latest round, eighth: a tie ranks it after the earlier
  tap("leaderboardButton");
  runFor(600);
  ASSERT_EQ(state()["boardViewShown"], "true");
  EXPECT_NE(obj("empty Hard"), nullptr);
  EXPECT_EQ(obj("empty Easy"), nullptr);
  const eng::DisplayObject* easy = obj("board Easy");
  ASSERT_NE(easy, nullptr);
  // Columns: rank, alias, time, date; the heading first.
  const auto texts = textsOf(*easy);
  ASSERT_EQ(texts.size(), 1u + 10 * 4) << "ten rows";
  EXPECT_EQ(texts[1]->text, "1.");
  EXPECT_EQ(texts[3]->text, "1:30") << "the lowest time first";
  EXPECT_EQ(texts[4]->text, "4 Jan 2027");
  EXPECT_EQ(texts[2]->text, "Ace");
  int gold = 0;
  for (const eng::DisplayObject* t : texts) {
    if (t != texts[0] && t->color.b < 100) {
      ++gold;
      EXPECT_TRUE(t->text == "8." || t->text == "Ace" || t->text == "2:30" || t->text == "24 Dec 2026") << t->text;
    }
  }
  EXPECT_EQ(gold, 4) << "one row, the latest, is highlighted";
}

TEST_F(Menus, TheBoardsBackButtonLeadsToTheMenuOnce) {
  tap("leaderboardButton");
  runFor(600);
  const eng::DisplayObject* button = obj("boardBackButton");
  ASSERT_NE(button, nullptr);
  const double x = button->x, y = button->y;
  for (int i = 0; i < 2; ++i) {
    engine->frame([&] { engine->input.touch(eng::TouchPhase::Began, 0, x, y); });
    engine->frame([&] { engine->input.touch(eng::TouchPhase::Ended, 0, x, y); });
  }
  runFor(1500);
  EXPECT_EQ(scene(), "menu");
  EXPECT_EQ(count("scene menu"), 2) << "the start and one return";
}

TEST_F(Menus, TheViewClosesWithTheSceneAndDoesNotOpenAfterIt) {
  tap("leaderboardButton");
  runFor(1000);  // a back press in the first 300 ms of the screen is dropped
  back();
  runFor(1500);
  ASSERT_EQ(scene(), "menu");
  services->showLeaderboards("AllTime");  // a late request finds no view to open
  runFor(100);
  EXPECT_EQ(scene(), "menu");
}

}  // namespace
}  // namespace menutest
