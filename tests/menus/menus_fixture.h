#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/boot.h"
#include "app/startup.h"
#include "engine/engine.h"
#include "support/recording_game_services.h"

namespace menutest {

// The game's scenes as registered, over the built art, with empty stand-ins
// for the battle levels and the tour so that a round never runs. The game
// starts straight into the menu with a save folder of the test's own, which
// a later start() in the same test finds again.
class Menus : public ::testing::Test {
protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    // One folder per process: builds of other checkouts run the same tests at the same time.
    saveDir = std::filesystem::temp_directory_path() / "tg-menus-tests" / (name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(saveDir);
    std::filesystem::create_directories(saveDir);
    start();
  }
  void TearDown() override {
    app.reset();
    engine.reset();
    std::filesystem::remove_all(saveDir);
  }

  void start(int pixelWidth = 960, int pixelHeight = 640) {
    app.reset();
    engine.reset();
    eng::Engine::Options eo;
    eo.silent = true;
    eo.assetDir = TG_ASSET_DIR;
    eo.pixelWidth = pixelWidth;
    eo.pixelHeight = pixelHeight;
    engine = std::make_unique<eng::Engine>(eo);
    engine->system.setDocumentsFolder(saveDir.string());
    services = new testsupport::RecordingGameServices(
        [this](std::function<void()> fn) { engine->defer(std::move(fn)); }, &engine->events, "Ace");
    engine->services.reset(services);
    app = std::make_shared<game::App>(*engine);
    game::registerScenes(*engine, app);
    for (const char* name : {"level1", "level2", "Tour"}) {
      engine->scenes.add(name, [](eng::Scene&) { return std::make_unique<eng::SceneModule>(); });
    }
    eng::LaunchOptions options;
    options.startScene = "menu";
    game::startUp(*app, options);
  }

  std::string scene() const { return engine->scenes.current(); }
  eng::OwnerId sceneId() const { return engine->scenes.scene(scene())->id(); }
  eng::Ms now() const { return engine->clock.now(); }
  void runFor(eng::Ms ms) { engine->runUntil(now() + ms); }
  void runUntil(eng::Ms ms) { engine->runUntil(ms); }

  // A live object of the current scene by name; null when there is none.
  eng::DisplayObject* obj(const std::string& name) {
    eng::DisplayObject* found = nullptr;
    engine->display.forEachOwned(sceneId(), [&](eng::DisplayObject& o) {
      if (o.name == name) found = &o;
    });
    return found;
  }
  std::vector<eng::DisplayObject*> owned() {
    std::vector<eng::DisplayObject*> all;
    engine->display.forEachOwned(sceneId(), [&](eng::DisplayObject& o) { all.push_back(&o); });
    return all;
  }

  // A finger down and up on the named object, as a player taps it.
  void tap(const std::string& name) {
    eng::DisplayObject* o = obj(name);
    ASSERT_NE(o, nullptr) << name;
    const double x = o->x, y = o->y;
    engine->frame([&] { engine->input.touch(eng::TouchPhase::Began, 0, x, y); });
    engine->frame([&] { engine->input.touch(eng::TouchPhase::Ended, 0, x, y); });
  }
  bool back() {
    engine->input.key("back", eng::KeyPhase::Down);
    return engine->input.key("back", eng::KeyPhase::Up);
  }

  // The current scene's published values, as JSON text by name.
  std::map<std::string, std::string> state() {
    eng::StateDump dump;
    engine->scenes.module(scene())->publish(dump);
    return {dump.values().begin(), dump.values().end()};
  }

  // Event log lines (without their time) that start with `prefix`.
  std::vector<std::string> events(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& line : engine->events.lines()) {
      const std::string what = line.substr(line.find(' ') + 1);
      if (what.rfind(prefix, 0) == 0) out.push_back(what);
    }
    return out;
  }
  int count(const std::string& prefix) const { return int(events(prefix).size()); }
  int showLeaderboardCalls() const {
    return int(std::count(services->calls.begin(), services->calls.end(), "showLeaderboards AllTime"));
  }

  std::filesystem::path saveDir;
  std::unique_ptr<eng::Engine> engine;
  std::shared_ptr<game::App> app;
  testsupport::RecordingGameServices* services = nullptr;
};

}  // namespace menutest
