// How the save store meets the disk: commits that wait for no sync while the
// game runs, a plain file again once it is closed, and a thrown-away folder
// that is only ever read.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "app/save_store.h"
#include "app/score_table.h"
#include "shell_fixture.h"

namespace shelltest {
namespace {

namespace fs = std::filesystem;

std::string pragma(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  std::string out;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
    out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  }
  sqlite3_finalize(st);
  return out;
}

std::string fileJournalMode(const fs::path& file) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  const std::string mode = pragma(db, "PRAGMA journal_mode;");
  sqlite3_close(db);
  return mode;
}

class SaveSync : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / "tg-shell-tests" /
          (std::string("save-sync-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
           std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / game::SaveStore::kFileName;
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir, file;
};

TEST_F(SaveSync, AWinCommitsThroughTheLogAndTheClosedFileIsPlainAndWhole) {
  {
    auto store = std::make_shared<game::SaveStore>(dir.string());
    ASSERT_TRUE(store->persistent());
    EXPECT_EQ(pragma(store->db, "PRAGMA journal_mode;"), "wal");
    EXPECT_EQ(pragma(store->db, "PRAGMA synchronous;"), "1");  // NORMAL: no sync at a commit
    store->createTable();
    store->insertFirstRow();
    game::ScoreTable boards(store);
    boards.add("tunnelgunner.easy", 240, 1798070400, "Ace");
    store->recordWin(240, std::string("  5.00"));
    // Another program sees the win before the game closes.
    ASSERT_EQ(readTable(file).size(), 1u);
    EXPECT_EQ(readTable(file)[0][4], "  4.00");
  }
  EXPECT_EQ(fileJournalMode(file), "delete");
  EXPECT_FALSE(fs::exists(file.string() + "-wal"));
  EXPECT_FALSE(fs::exists(file.string() + "-shm"));
  ASSERT_EQ(readTable(file).size(), 1u);
  EXPECT_EQ(readTable(file)[0][3], "  4.00");
  EXPECT_EQ(readTable(file)[0][4], "  4.00");
}

TEST_F(SaveSync, AThrownAwayFolderIsReadButNeverWritten) {
  // Empty: nothing is made in it.
  {
    game::SaveStore store(dir.string(), game::SaveStore::Keeping::InMemory);
    EXPECT_FALSE(store.persistent());
    store.createTable();
    store.insertFirstRow();
    store.recordWin(240, std::string("  5.00"));
    EXPECT_EQ(store.select(game::SaveStore::kSelect).at(0).at("besttime"), std::optional<std::string>("  4.00"));
  }
  EXPECT_TRUE(fs::is_empty(dir));

  // Holding a row: the run starts from it, and the file is left as it was.
  execSql(file, game::SaveStore::kCreate);
  execSql(file, game::SaveStore::kInsertFirstRow);
  execSql(file, "UPDATE savedata SET besttime = '  5.00' WHERE id =1;");
  const auto before = readTable(file);
  const auto written = fs::last_write_time(file);
  {
    testing::internal::CaptureStdout();
    game::SaveStore store(dir.string(), game::SaveStore::Keeping::InMemory);
    store.createTable();
    EXPECT_EQ(store.select(game::SaveStore::kSelect).at(0).at("besttime"), std::optional<std::string>("  5.00"));
    store.recordWin(240, std::string("  5.00"));
    store.storeMusicGate(false);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(said.find("save store:"), std::string::npos) << said;
  }
  EXPECT_EQ(readTable(file), before);
  EXPECT_EQ(fs::last_write_time(file), written);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace shelltest
