#pragma once
#include <memory>
#include <optional>
#include <string>

#include "app/save_store.h"
#include "app/score_table.h"
#include "app/sfx.h"
#include "engine/engine.h"
#include "engine/replay.h"

namespace game {

// What the whole application shares: the save store, the sound bank, the
// boot values and the player's alias. Made by the start-up, handed to every
// scene.
class App {
public:
  explicit App(eng::Engine& engine) : engine(engine) {}

  eng::Engine& engine;
  std::shared_ptr<SaveStore> saveStore;    // opened by the start-up, open until the end
  std::shared_ptr<ScoreTable> scoreTable;  // the local leaderboards, kept by the save store
  sqlite3* db() const { return saveStore ? saveStore->db : nullptr; }

  // The sound bank, loaded on first use.
  Sfx& sfx() {
    if (!sfx_) sfx_ = std::make_unique<Sfx>(*engine.audio, engine.assets.dir());
    return *sfx_;
  }
  bool sfxLoaded() const { return sfx_ != nullptr; }

  // Boot values, as read from the save row. `rowRead` stands for the row's
  // presence marker (`dblock`) no longer being the number 0.
  std::optional<std::string> rowMarker;                        // `dblock`
  std::optional<std::string> firstRunFlag = std::string("2");  // `tourggt`: the tour is due until "0"
  bool rowRead = false;
  std::optional<std::string> soundSwitch;  // `musicgate`: "0" off

  std::string alias;  // from the game service's sign-in; nothing reads it

  // The world board the won rounds go to; none when no board is set.
  std::shared_ptr<class WorldBoard> worldBoard;

private:
  std::unique_ptr<Sfx> sfx_;

public:
  // Records every round; made last, so it goes first, with its round.
  std::unique_ptr<eng::RoundRecorder> recorder;
};

}  // namespace game
