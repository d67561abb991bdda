/*
 * Ties every scene name to its factory, then brings the game up. Scenes are registered first so
 * that a requested start scene can be checked before the start-up opens the save store. Recording
 * and the world board are set up before `startUp`, and only when no replay file is given.
 */
#include "app/boot.h"

#include "app/round_replays.h"
#include "app/startup.h"
#include "app/transit.h"
#include "app/world_board.h"
#include "battle/level.h"
#include "menus/credits.h"
#include "menus/leaderboard.h"
#include "menus/menu.h"
#include "tour/tour.h"

namespace game {

namespace {

template <typename Make>
void add(eng::Engine& engine, const char* name, const std::shared_ptr<App>& app, Make make) {
  // The factory holds its own share of `app`, which keeps the App alive after `boot` returns.
  engine.scenes.add(name, [app, make](eng::Scene& scene) { return make(scene, *app); });
}

}  // namespace

void registerScenes(eng::Engine& engine, const std::shared_ptr<App>& app) {
  add(engine, "menu", app, makeMenu);
  add(engine, "LeaderBoard", app, makeLeaderBoard);
  add(engine, "credits", app, makeCredits);
  add(engine, "LoadingPageOne", app, makeTransit);
  add(engine, "LoadingPageTwo", app, makeTransit);
  add(engine, "MenuPerge", app, makeTransit);
  add(engine, "LoadingPageTour", app, makeTransit);
  // `recordRounds` and `boardOf` look for "level1" and "level2" by these exact names.
  add(engine, "level1", app, [](eng::Scene& s, App& a) { return battle::makeLevel(s, a, battle::kEasy); });
  add(engine, "Tour", app, makeTour);
  add(engine, "level2", app, [](eng::Scene& s, App& a) { return battle::makeLevel(s, a, battle::kHard); });
}

void boot(eng::Engine& engine, const eng::LaunchOptions& options) {
  auto app = std::make_shared<App>(engine);
  registerScenes(engine, app);
  // An unknown start scene is refused by the caller; nothing starts up
  // before that, so no save file is made for a run that never plays.
  if (!options.startScene.empty() && !engine.scenes.has(options.startScene)) return;
  if (options.replayFile.empty()) {
    recordRounds(*app, options);
    connectWorldBoard(*app, options);
  }
  startUp(*app, options);
  // A run that plays a replay file has no recorder, hence the test.
  if (app->recorder) app->recorder->watch(false);
}

}  // namespace game
