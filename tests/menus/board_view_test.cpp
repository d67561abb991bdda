#include "menus/board_view.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/round_replays.h"
#include "battle/profile.h"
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

TEST(BoardText, ADateOutsideFourFigureYearsIsNone) {
  EXPECT_EQ(game::boardDate(253402300799), "31 Dec 9999");
  EXPECT_EQ(game::boardDate(253402300800), "");
  EXPECT_EQ(game::boardDate(67768036191676799), "");
}

// The font of these tests draws Latin letters only.
bool latinOnly(char32_t c) { return c < 0x250; }

TEST(BoardText, AliasesShowWithoutControlsOrBrokenBytesAndTenCharactersAtMost) {
  const std::pair<std::string, std::string> cases[] = {
      {"Ace", "Ace"},
      {"A\x01"
       "B\tC\x7f"
       "D\xc2\x85",
       "ABCD"},  // control characters, C1 too
      {"\xff\xfe"
       "Ace\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80",
       "Ace"},                       // no UTF-8, overlong, surrogate, beyond U+10FFFF
      {"Zo\xc3\xab", "Zo\xc3\xab"},  // a letter of two bytes stays whole
      {"\xe6\x97\xa5\xe6\x9c\xac"
       "Ace",
       "??Ace"},  // glyphs the font lacks
      {std::string(12, 'W'), std::string(10, 'W')},
      {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9",
       "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"},  // cut between characters
      {"\xc3", ""},                                                                          // a sequence cut short
  };
  for (const auto& [stored, shown] : cases) EXPECT_EQ(game::boardAlias(stored, latinOnly), shown) << stored;
  // The World tab shows a whole board name.
  EXPECT_EQ(game::boardAlias("Gunner-0765 long", latinOnly, 16), "Gunner-0765 long");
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

TEST_F(Menus, AnAliasIsDrawnWithTheGlyphsTheGameFontHas) {
  services->scores().add("tunnelgunner.easy", 90, kDay, "\xe6\x97\xa5\x1b[2JAce");
  tap("leaderboardButton");
  runFor(600);
  const eng::DisplayObject* easy = obj("board Easy");
  ASSERT_NE(easy, nullptr);
  EXPECT_EQ(textsOf(*easy).at(2)->text, "?[2JAce") << "no escape, and a mark for the missing glyph";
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

namespace menutest {
namespace {

// A won round whose replay was kept has a play mark; a tap on it opens that
// replay to watch. An entry without one has no mark.
TEST_F(Menus, AnEntryWithAKeptReplayCanBeWatched) {
  eng::ScoreStore& scores = services->scores();
  const std::string board = game::battle::kEasy.leaderboardId;
  scores.add(board, 170, kDay, "Ace");
  const long long kept = scores.latest(board);
  scores.add(board, 180, kDay, "Ace");
  const std::string file = game::entryReplayFile(saveDir.string(), board, kept);
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  std::ofstream(file) << "a kept round\n";
  std::vector<std::string> watched;
  engine->system.watchReplay = [&watched](const std::string& f) { watched.push_back(f); };

  tap("leaderboardButton");
  runFor(600);
  const eng::DisplayObject* easy = obj("board Easy");
  const eng::DisplayObject* mark = obj("board Easy play 1");
  ASSERT_NE(easy, nullptr);
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(obj("board Easy play 2"), nullptr) << "the second entry kept no replay";
  const double x = easy->x + mark->x, y = easy->y + mark->y;
  engine->frame([&] { engine->input.touch(eng::TouchPhase::Began, 0, x, y); });
  engine->frame([&] { engine->input.touch(eng::TouchPhase::Ended, 0, x, y); });
  EXPECT_EQ(watched, std::vector<std::string>{file});
  EXPECT_EQ(count("watch replay " + file), 1);
  EXPECT_EQ(scene(), "LeaderBoard");
}

}  // namespace
}  // namespace menutest
