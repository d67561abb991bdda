#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/boot.h"
#include "app/startup.h"
#include "battle/level.h"
#include "battle/round_end.h"
#include "engine/engine.h"

namespace battletest {

// Whether the round has been won, or lost (neither while it is played).
inline bool hasWon(const game::battle::Level& lv) { return lv.round.outcome() == game::battle::Outcome::Won; }
inline bool hasLost(const game::battle::Level& lv) { return lv.round.outcome() == game::battle::Outcome::Lost; }

// A battle level entered straight from start-up, as the driver's
// --start-scene does: create and the fully-shown step happen at time 0.
class LevelTest : public ::testing::Test {
protected:
  void TearDown() override {
    app.reset();
    engine.reset();
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }

  // Starts `scene` ("level1" or "level2") on a screen of w x h pixels.
  void start(const std::string& scene = "level1", int w = 960, int h = 640) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    // One folder per process: builds of other checkouts run the same tests at the same time.
    dir = std::filesystem::temp_directory_path() / "tg-battle-tests" / (name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    eng::Engine::Options eo;
    eo.silent = true;
    eo.assetDir = TG_ASSET_DIR;
    eo.pixelWidth = w;
    eo.pixelHeight = h;
    engine = std::make_unique<eng::Engine>(eo);
    engine->system.setDocumentsFolder(dir.string());
    engine->wallClock.makeVirtual(1767225600);
    app = std::make_shared<game::App>(*engine);
    game::registerScenes(*engine, app);
    eng::LaunchOptions o;
    o.startScene = scene;
    game::startUp(*app, o);
  }

  game::battle::Level& level() {
    auto* l = dynamic_cast<game::battle::Level*>(engine->scenes.module(engine->scenes.current()));
    if (!l) throw std::runtime_error("the current scene is not a battle level");
    return *l;
  }
  // A win or a loss as the kill handler or the energy tick decides one.
  void winRound() { game::battle::endRound(level(), game::battle::Outcome::Won); }
  void loseRound() { game::battle::endRound(level(), game::battle::Outcome::Lost); }
  // Runs every contact `obj` reports through `probe` first, then on to its
  // own handler, for tests that watch the physics.
  static void probeContacts(const eng::Obj& obj, std::function<void(const eng::CollisionEvent&)> probe) {
    obj->onCollision = [probe = std::move(probe), handler = obj->onCollision](const eng::CollisionEvent& e) {
      probe(e);
      if (handler) handler(e);
    };
  }
  // Runs frames until the clock reaches `ms` (time since the level was shown).
  void runUntil(eng::Ms ms) { engine->runUntil(ms); }
  eng::Ms now() const { return engine->clock.now(); }
  void touch(eng::TouchPhase phase, double x, double y, int id = 0) { engine->input.touch(phase, id, x, y); }
  // The event log's lines that contain `what`.
  std::vector<std::string> events(const std::string& what) const {
    std::vector<std::string> out;
    for (const auto& l : engine->events.lines()) {
      if (l.find(what) != std::string::npos) out.push_back(l);
    }
    return out;
  }

  std::filesystem::path dir;
  std::unique_ptr<eng::Engine> engine;
  std::shared_ptr<game::App> app;
};

}  // namespace battletest
