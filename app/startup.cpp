#include "app/startup.h"

#include "app/app.h"
#include "app/poster.h"
#include "app/routes.h"
#include "app/score_table.h"
#include "app/world_board.h"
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
  for (const Row& row : app.saveStore->select(SaveStore::kSelect)) {
    auto get = [&row](const char* column) {
      auto it = row.find(column);
      return it == row.end() ? std::nullopt : it->second;
    };
    app.rowMarker = get("dblock");
    app.firstRunFlag = get("tourggt");
    app.soundSwitch = get("musicgate");
    app.rowRead = true;
  }
}

// The four tests, each on its own. Only "0" leads to the menu: any value
// the game never writes takes the first-run path, the safe one.
Way firstScene(const std::optional<std::string>& firstRunFlag) {
  const bool numeric = isNumber(firstRunFlag);
  if (numeric && asNumber(firstRunFlag) == 2) return Way::Tour;
  if (!firstRunFlag) return Way::Tour;
  if (numeric && asNumber(firstRunFlag) == 1) return Way::Tour;
  if (numeric && asNumber(firstRunFlag) == 0) return Way::Menu;
  return Way::Tour;
}

}  // namespace

void startUp(App& app, const eng::LaunchOptions& options) {
  eng::Engine& engine = app.engine;
  // The desktop has no status bar to hide. The save store opens the file.
  app.saveStore = std::make_shared<SaveStore>(engine.system.documentsFolder(), engine.system.documentsThrowaway()
                                                                                   ? SaveStore::Keeping::InMemory
                                                                                   : SaveStore::Keeping::InFile);
  // The local leaderboards live in the same file, in a table of their own;
  // when the save store keeps its row in memory, so do they.
  auto* local = dynamic_cast<eng::LocalGameServices*>(engine.services.get());
  if (local) {
    app.scoreTable = std::make_shared<ScoreTable>(app.saveStore);
    local->keepScoresIn(app.scoreTable, [&app] {
      return app.engine.wallClock.seconds() + (app.worldBoard ? app.worldBoard->wallclockShift() : 0);
    });
  }
  // The values the start-up goes by when the file holds no row.
  app.firstRunFlag = std::string("2");
  app.rowMarker.reset();
  app.rowRead = false;
  // The table, then its row; the first row is written only when none was read,
  // so this start still goes by the defaults.
  app.saveStore->createTable();
  readSaveRow(app);
  if (!app.rowRead) app.saveStore->insertFirstRow();
  // The sound switch as the player left it.
  if (!musicGateOn(app.soundSwitch)) engine.audio->setMasterVolume(0);
  // The poster, shown for the routing delay.
  auto poster = std::make_shared<Poster>(engine, kBoot, false);
  // Android signs in to the game service once the application has started.
  engine.system.addListener([&app](eng::SystemEvent e) {
    if (e == eng::SystemEvent::ApplicationStart) {
      if (app.engine.system.platformName() == "Android") signIn(app);
    } else {
      eng::log(std::string("system event: ") + eng::systemEventName(e));
    }
    return true;
  });
  // --start-scene goes straight to its scene; otherwise the poster routes to the tour or the menu.
  if (!options.startScene.empty()) {
    poster->remove();
    engine.scenes.go(options.startScene);
    return;
  }
  engine.timers.after(kBoot, kRoutingDelay, [&app, poster] {
    poster->remove();
    followFromMain(app.engine, firstScene(app.firstRunFlag));
  });
}

}  // namespace game
