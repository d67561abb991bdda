#pragma once
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/boot.h"
#include "app/routes.h"
#include "app/startup.h"
#include "engine/engine.h"
#include "support/recording_game_services.h"

namespace shelltest {

// A scene that stands in for one the shell routes to, counting its module
// loads and recording its lifecycle.
struct StandIn : eng::SceneModule {
  StandIn(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {
    // Needs this-> because the parameter name has been moved from. Logging here makes each module
    // built count as a load, apart from create.
    this->log.push_back(this->name + " load");
  }
  void create() override { log.push_back(name + " create"); }
  void show(eng::Phase p) override { log.push_back(name + (p == eng::Phase::Will ? " show will" : " show did")); }
  void hide(eng::Phase p) override { log.push_back(name + (p == eng::Phase::Will ? " hide will" : " hide did")); }
  void destroy() override { log.push_back(name + " destroy"); }
  // Belongs to the fixture, which destroys the engine and its scenes while the log still exists.
  std::vector<std::string>& log;
  std::string name;
};

// Reads a whole table with SQLite itself, not through the game's store.
inline std::vector<std::vector<std::string>> readTable(const std::filesystem::path& file) {
  std::vector<std::vector<std::string>> rows;
  sqlite3* db = nullptr;
  // Read-only, so looking at a missing file does not create it; the result is then empty.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite can hand out a handle even when opening fails, and it must be closed too.
    sqlite3_close(db);
    return rows;
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT * FROM savedata", -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const unsigned char* t = sqlite3_column_text(st, i);
        // A NULL column and the text NULL look the same in the result.
        row.push_back(t ? reinterpret_cast<const char*>(t) : "NULL");
      }
      rows.push_back(row);
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

// Opens for writing and creates the file if missing, so a test can lay down a save before start().
inline void execSql(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// A fresh documents folder per test, and one start of the game in it.
class Shell : public ::testing::Test {
protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Names of parameterised tests contain slashes, which would otherwise become nested folders.
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    // One folder per process: builds of other checkouts run the same tests at the same time.
    dir = std::filesystem::temp_directory_path() / "tg-shell-tests" / (name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    app.reset();
    engine.reset();
    std::filesystem::remove_all(dir);
  }

  // Starts the game: real shell scenes, stand-ins for the rest.
  void start(const std::string& platform = "Linux", eng::LaunchOptions options = {}) {
    // The app goes first, as it was built on the engine. The log is cleared last, so the destroy
    // entries of the old run do not count in the new one.
    app.reset();
    engine.reset();
    log.clear();
    eng::Engine::Options eo;
    eo.silent = true;
    eo.assetDir = (dir / "no-assets").string();
    engine = std::make_unique<eng::Engine>(eo);
    engine->system.setDocumentsFolder(documents.empty() ? dir.string() : documents);
    engine->system.setPlatformName(platform);
    services = new testsupport::RecordingGameServices(
        [this](std::function<void()> fn) { engine->defer(std::move(fn)); }, &engine->events, "Ace");
    services->failing = failingStep;
    // The engine owns the services from here; the raw pointer is kept for the tests and is
    // replaced at each start.
    engine->services.reset(services);
    app = std::make_shared<game::App>(*engine);
    game::registerScenes(*engine, app);
    // The loading pages and MenuPerge are not in this list, so tests of them run the real scenes.
    for (const char* name : {"menu", "Tour", "level1", "level2", "LeaderBoard", "credits"}) {
      engine->scenes.add(name, [this, name](eng::Scene&) { return std::make_unique<StandIn>(log, name); });
    }
    game::startUp(*app, options);
    engine->system.dispatch(eng::SystemEvent::ApplicationStart);
  }

  // Always in dir, even when documents sends the game to another folder.
  std::filesystem::path dbFile() const { return dir / "DuvaziDBA.db"; }
  std::string scene() const { return engine->scenes.current(); }
  // Matches whole entries, such as "menu create".
  int count(const std::string& entry) const { return int(std::count(log.begin(), log.end(), entry)); }

  std::filesystem::path dir;
  std::string documents;    // overrides the documents folder when set
  std::string failingStep;  // a sign-in step that never answers
  std::unique_ptr<eng::Engine> engine;
  std::shared_ptr<game::App> app;
  testsupport::RecordingGameServices* services = nullptr;
  std::vector<std::string> log;
};

// Gives an empty string for a file that cannot be opened.
inline std::string readBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace shelltest
