/*
 * Checks how the save store formats and keeps times, and what the game does when its storage is
 * empty or unusable. The tests work from outside the store: they change or spoil the database file
 * with their own SQL or file operations, start the app through the Shell fixture, and read the
 * rows back from the file. The order differs by test. A stored best is set after start(), once
 * there is a row to update, while bad storage is prepared before start(), because opening it is
 * what is being tested.
 */
#include "app/save_store.h"

#include <gtest/gtest.h>

#include "shell_fixture.h"

namespace shelltest {
namespace {

// The value is seconds divided by 60 with two decimals, padded on the left with blanks: 59 / 60 =
// 0.983 gives "  0.98", and 12000 / 60 fills all six places as "200.00". Reading back has to
// accept those leading blanks, and an absent value counts as 0.
TEST(FinalTime, FormatsMinutesInASixWideField) {
  EXPECT_EQ(game::finalTime(90), "  1.50");
  EXPECT_EQ(game::finalTime(0), "  0.00");
  EXPECT_EQ(game::finalTime(59), "  0.98");
  EXPECT_EQ(game::finalTime(12000), "200.00");
  EXPECT_DOUBLE_EQ(game::asNumber(std::string("  1.50")), 1.5);
  EXPECT_DOUBLE_EQ(game::asNumber(std::string("200")), 200);
  EXPECT_DOUBLE_EQ(game::asNumber(std::nullopt), 0);
  // isNumber wants the whole text to be a number, so empty text and trailing letters are both
  // refused.
  EXPECT_FALSE(game::isNumber(std::string("")));
  EXPECT_FALSE(game::isNumber(std::string("1x")));
}

// One win: the best time as the text in the column, the clock in seconds, whether recordWin
// reports a new best, and the text expected afterwards.
struct WinCase {
  const char* storedBest;
  long long clockSeconds;
  bool replaced;
  const char* bestAfter;
};

// Shell is already a test fixture, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class BestTime : public Shell, public ::testing::WithParamInterface<WinCase> {};

TEST_P(BestTime, OnlyAStrictlyLowerTimeReplacesTheBest) {
  start();
  const WinCase& c = GetParam();
  execSql(dbFile(), std::string("UPDATE savedata SET besttime = '") + c.storedBest + "' WHERE id =1;");
  // The caller passes the previous best in, so the same text goes into the row and into the call.
  EXPECT_EQ(app->saveStore->recordWin(c.clockSeconds, std::string(c.storedBest)), c.replaced);
  const auto rows = readTable(dbFile());
  ASSERT_EQ(rows.size(), 1u);
  // The time just played is written in every case, even when the best stays.
  EXPECT_EQ(rows[0][3], game::finalTime(c.clockSeconds)) << "newtime";
  EXPECT_EQ(rows[0][4], c.bestAfter) << "besttime";
}

// For the lower time, 84 / 60 = 1.40 beats 1.50, while 90 seconds only equals it.
INSTANTIATE_TEST_SUITE_P(Wins, BestTime,
                         ::testing::Values(WinCase{"200", 90, true, "  1.50"},      // the first row's best goes
                                           WinCase{"  1.50", 90, false, "  1.50"},  // equal stays
                                           WinCase{"  1.50", 84, true, "  1.40"},   // lower replaces
                                           WinCase{"  1.40", 90, false, "  1.40"}));

// The second run meets a flag that is already 0 and must leave it so.
TEST_F(Shell, ShowingALevelClearsTheFlagEvenWhenClear) {
  start();
  app->saveStore->exec(game::SaveStore::kClearTour);
  app->saveStore->exec(game::SaveStore::kClearTour);
  EXPECT_EQ(readTable(dbFile())[0][13], "0");
}

// Storage that cannot be used: the game starts on the defaults, says so once
// and leaves whatever is there alone.
struct BadStorage {
  const char* what;
  void (*prepare)(const std::filesystem::path& dir);
  bool usesDocuments;  // false: the documents folder itself cannot be made
};

class UnusableStorage : public Shell, public ::testing::WithParamInterface<BadStorage> {};

TEST_P(UnusableStorage, StartsWithDefaultsAndKeepsThePlayersFile) {
  GetParam().prepare(dir);
  // "blocker" is a plain file, so no folder can be created beneath it.
  if (!GetParam().usesDocuments) documents = (dir / "blocker" / "docs").string();
  // Stays empty when the path is a directory or does not exist; the comparison below is made only
  // for a regular file.
  const auto before = std::filesystem::is_regular_file(dbFile()) ? readBytes(dbFile()) : std::string();

  testing::internal::CaptureStdout();
  start();
  engine->runUntil(2000);
  const std::string out = testing::internal::GetCapturedStdout();

  // The default row leads to the Tour, as on a first run.
  EXPECT_EQ(scene(), "Tour");
  EXPECT_FALSE(app->saveStore->persistent());
  EXPECT_NE(out.find("save store: cannot use"), std::string::npos) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n') - 1, 1) << "one diagnostic line beside the CREATE line:\n" << out;
  if (std::filesystem::is_regular_file(dbFile())) {
    EXPECT_EQ(readBytes(dbFile()), before);
  }
  // Whatever stood under the save's name must still be there, including the directory, whose
  // contents are not compared.
  if (GetParam().usesDocuments) {
    EXPECT_TRUE(std::filesystem::exists(dbFile()));
  }

  // The round still plays against the in-memory row.
  EXPECT_EQ(app->saveStore->select(game::SaveStore::kSelect).size(), 1u);
}

// An empty file is what a first start cut off before its first write leaves
// behind: it becomes the save, so the next start is not a first run again.
TEST_F(Shell, AnEmptySaveFileBecomesANewSave) {
  // Opening the stream is enough to create a file of zero bytes.
  std::ofstream(dbFile()).flush();
  testing::internal::CaptureStdout();
  start();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("was empty; starting a new save"), std::string::npos) << out;
  EXPECT_TRUE(app->saveStore->persistent());
  EXPECT_EQ(readTable(dbFile()).size(), 1u);
  // The flag is cleared in the file itself, so reaching the menu after the second start shows that
  // the row was read from disk and not made anew.
  execSql(dbFile(), game::SaveStore::kClearTour);
  start();
  engine->runUntil(2000);
  EXPECT_EQ(scene(), "menu");
}

INSTANTIATE_TEST_SUITE_P(Cases, UnusableStorage,
                         ::testing::Values(BadStorage{"garbage",
                                                      [](const std::filesystem::path& d) {
                                                        // These bytes lack the header of an SQLite database,
                                                        // so the file exists and can be read but is no save.
                                                        std::ofstream(d / "DuvaziDBA.db", std::ios::binary)
                                                            << std::string(4096, '\x7f') << "not a db";
                                                      },
                                                      true},
                                           BadStorage{"directory",
                                                      [](const std::filesystem::path& d) {
                                                        std::filesystem::create_directories(d / "DuvaziDBA.db");
                                                      },
                                                      true},
                                           BadStorage{"no documents folder",
                                                      [](const std::filesystem::path& d) {
                                                        std::ofstream(d / "blocker") << "a file, not a folder";
                                                      },
                                                      false}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so "no
                           // documents folder" becomes "no_documents_folder".
                           std::string n = info.param.what;
                           for (char& c : n) {
                             if (c == ' ') c = '_';
                           }
                           return n;
                         });

}  // namespace
}  // namespace shelltest
