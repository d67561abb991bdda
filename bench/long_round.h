// A real level1 round for the benchmarks: entered straight from start-up,
// played by a gunman who shoots most monsters once they stand on the far
// side, and grown into a crowd with extra spawner chains.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/app.h"
#include "app/boot.h"
#include "app/round_replays.h"
#include "app/startup.h"
#include "battle/level.h"
#include "battle/monsters.h"
#include "engine/engine.h"

namespace bench {

// The level's console diagnostics go to /dev/null while a benchmark runs.
class QuietStdout {
public:
  QuietStdout() {
    std::fflush(stdout);
    saved_ = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  }
  ~QuietStdout() {
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
  }
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;

private:
  int saved_;
};

class LongRound {
public:
  using Level = game::battle::Level;
  using Obj = eng::Obj;

  // `beforeStart` may change the engine before the level is built.
  explicit LongRound(int pixelWidth = 960, int pixelHeight = 640, const char* scene = "level1",
                     const std::function<void(eng::Engine&)>& beforeStart = {}) {
    dir_ = std::filesystem::temp_directory_path() / "tg-monsters-bench";
    std::filesystem::create_directories(dir_);
    eng::Engine::Options eo;
    eo.silent = true;
    eo.assetDir = (std::filesystem::path(eng::Assets::besideExecutable()).parent_path().parent_path() / "assets");
    eo.pixelWidth = pixelWidth;
    eo.pixelHeight = pixelHeight;
    engine = std::make_unique<eng::Engine>(eo);
    engine->system.setDocumentsFolder(dir_.string());
    engine->wallClock.makeVirtual(1767225600);
    app_ = std::make_shared<game::App>(*engine);
    game::registerScenes(*engine, app_);
    if (beforeStart) beforeStart(*engine);
    eng::LaunchOptions o;
    o.startScene = scene;
    game::startUp(*app_, o);
    lv = dynamic_cast<Level*>(engine->scenes.module(scene));
  }
  ~LongRound() {
    app_.reset();
    engine.reset();
    std::filesystem::remove_all(dir_);
  }
  // Keeps each round's replay in the save folder as the game does (at the
  // win too), not only in memory.
  void keepReplays() { game::recordRounds(*app_, eng::LaunchOptions{}); }
  const std::filesystem::path& saveFolder() const { return dir_; }

  LongRound(const LongRound&) = delete;
  LongRound& operator=(const LongRound&) = delete;

  // Three more chains per side, as quick pauses and continues make them.
  void addChains() {
    for (eng::Ms at : {4100, 4500, 4900}) {
      engine->runUntil(at);
      game::battle::runLeftSpawner(*lv);
      game::battle::runRightSpawner(*lv);
    }
  }

  // Shoots every monster standing on its far side except each twentieth,
  // and parks it 100 ms (110 ms) later as the kill handler does.
  void shoot() {
    shootStream(lv->leftMonsters, lv->leftMonsterCount, +1, 100, game::battle::parkKilledLeft);
    shootStream(lv->rightMonsters, lv->rightMonsterCount, -1, 110, game::battle::parkKilledRight);
  }

  void play(eng::Ms until) {
    while (engine->clock.now() < until) {
      engine->runUntil(engine->clock.now() + 250);
      shoot();
    }
  }

  // Monsters on the stage: neither shot, parked nor fallen out of the level.
  int liveMonsters() const {
    int n = 0;
    for (const game::battle::List<Obj>* list : {&lv->leftMonsters, &lv->rightMonsters}) {
      for (int i = 1; i <= list->size(); ++i) {
        const Obj& m = *list->find(i);
        if (m && m->alpha > 0 && m->y < Level::cy + 1200) ++n;
      }
    }
    return n;
  }

  // A spawner chain more on each side for every 10 monsters wanted, started
  // 50 ms apart, until `wanted` monsters stand on the stage (or two minutes
  // have passed); then spawning stops. `frame` runs one frame of the game.
  // Returns the monsters standing.
  int growCrowd(int wanted, const std::function<void()>& frame) {
    eng::Ms next = 4100;
    for (int chains = 0; chains < wanted / 10; ++chains, next += 50) {
      while (engine->clock.now() < next) frame();
      game::battle::runLeftSpawner(*lv);
      game::battle::runRightSpawner(*lv);
    }
    while (liveMonsters() < wanted && engine->clock.now() < 120000) frame();
    lv->spawning = false;
    return liveMonsters();
  }

  std::unique_ptr<eng::Engine> engine;
  Level* lv = nullptr;

private:
  void shootStream(game::battle::List<Obj>& list, int count, int farSide, eng::Ms parkAfter,
                   void (*park)(Level&, const Obj&)) {
    for (int i = 1; i <= count; ++i) {
      const Obj& m = list[i];
      if (!m || m->alpha == 0 || i % 20 == 0 || (m->x - Level::cx) * farSide < 170 || m->y > Level::cy + 40) continue;
      m->alpha = 0;
      lv->after(parkAfter, [this, m, park] { park(*lv, m); });
    }
  }

  std::filesystem::path dir_;
  std::shared_ptr<game::App> app_;
};

}  // namespace bench
