#include "app/main.h"

#include <filesystem>

#include "app/app.h"
#include "app/poster.h"
#include "app/routes.h"
#include "app/score_table.h"
#include "engine/log.h"

namespace game {

namespace {

constexpr eng::OwnerId kBoot = 0;
constexpr eng::Ms kRoutingDelay = 2000;

// Each step runs in the callback of the one before; a step that fails ends
// the chain quietly.
void signIn(App& app) {
  eng::GameServices& gs = *app.engine.services;
  gs.init("google", [&app, &gs] {
    gs.login(true,
             [&app, &gs] { gs.loadLocalPlayer([&app](const eng::PlayerData& player) { app.alias = player.alias; }); });
  });
}

void readSaveRow(App& app) {
  for (const Row& row : app.dbarea->select(DbArea::kSelect)) {
    auto get = [&row](const char* column) {
      auto it = row.find(column);
      return it == row.end() ? std::nullopt : it->second;
    };
    app.dblock = get("dblock");
    app.tourggt = get("tourggt");
    app.musicgate = get("musicgate");
    app.rowRead = true;
  }
}

// The four tests, each on its own. Only "0" leads to the menu: any value
// the game never writes takes the first-run path, the safe one.
Way firstScene(const std::optional<std::string>& tourggt) {
  const bool numeric = isNumber(tourggt);
  if (numeric && asNumber(tourggt) == 2) return Way::Tour;
  if (!tourggt) return Way::Tour;
  if (numeric && asNumber(tourggt) == 1) return Way::Tour;
  if (numeric && asNumber(tourggt) == 0) return Way::Menu;
  return Way::Tour;
}

}  // namespace

void startUp(App& app, const eng::LaunchOptions& options) {
  eng::Engine& engine = app.engine;
  // 1. The desktop has no status bar to hide.
  // 2. Loading the save store opens the file.
  app.dbarea = std::make_unique<DbArea>(engine.system.documentsFolder());
  // The local leaderboards live in the same file, in a table of their own;
  // when the save store keeps its row in memory, so do they.
  auto* local = dynamic_cast<eng::LocalGameServices*>(engine.services.get());
  if (local && app.dbarea->persistent()) {
    const auto file = std::filesystem::path(engine.system.documentsFolder()) / DbArea::kFileName;
    local->keepScoresIn(std::make_shared<ScoreTable>(file.string()), [&engine] { return engine.wallClock.seconds(); });
  }
  // 3. Defaults.
  app.tourggt = std::string("2");
  app.dblock.reset();
  app.rowRead = false;
  // 4, 5, 6.
  app.dbarea->CreatingDbOne();
  readSaveRow(app);
  if (!app.rowRead) app.dbarea->CreatingDb();
  // The sound switch as the player left it.
  if (!musicGateOn(app.musicgate)) engine.audio->setMasterVolume(0);
  // 7.
  auto poster = std::make_shared<Poster>(engine, kBoot, false);
  // 8.
  engine.system.addListener([&app](eng::SystemEvent e) {
    if (e == eng::SystemEvent::ApplicationStart) {
      if (app.engine.system.platformName() == "Android") signIn(app);
    } else {
      eng::log(std::string("system event: ") + eng::systemEventName(e));
    }
    return true;
  });
  // 9.
  if (!options.startScene.empty()) {
    poster->remove();
    engine.scenes.go(options.startScene);
    return;
  }
  engine.timers.after(kBoot, kRoutingDelay, [&app, poster] {
    poster->remove();
    followFromMain(app.engine, firstScene(app.tourggt));
  });
}

}  // namespace game
