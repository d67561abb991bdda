#include "app/round_replays.h"

#include <filesystem>
#include <memory>

#include "app/app.h"
#include "app/whole_file.h"
#include "app/world_board.h"
#include "battle/profile.h"
#include "engine/log.h"
#include "engine/replay.h"

namespace game {

namespace {

const char* boardOf(const std::string& level) {
  if (level == "level1") return battle::kEasy.leaderboardId;
  if (level == "level2") return battle::kHard.leaderboardId;
  return nullptr;
}

// Where the run's rounds go, and whether each of them got there.
class RoundFiles {
public:
  RoundFiles(App& app, std::string recordFile) : app_(app), recordFile_(std::move(recordFile)) {}

  // The round as it stands: the --record file or the save folder's last
  // round, and a won round beside its leaderboard entry too.
  void keep(const eng::Replay& replay) {
    const std::string text = eng::formatReplay(replay);
    const bool saving = app_.saveStore && app_.saveStore->persistent();
    const std::filesystem::path folder = app_.engine.system.documentsFolder();
    if (!recordFile_.empty()) {
      recordWritten_ = write(recordFile_, text) && recordWritten_;
    } else if (saving) {
      write(folder / "last-round.replay", text);
    }
    const char* board = boardOf(replay.level);
    if (replay.outcome.result != "won" || !saving || !board || !app_.scoreTable) return;
    // Filed under the entry this very win made, never under whichever entry is latest.
    if (const long long id = app_.scoreTable->lastAdded(board)) write(entryReplayFile(folder, board, id), text);
  }
  bool recordWritten() const { return recordWritten_; }

private:
  static bool write(const std::filesystem::path& file, const std::string& text) {
    const std::string why = writeWholeFile(file, text);
    if (!why.empty()) eng::log("replay: cannot write " + file.string() + " (" + why + "); the earlier one is kept");
    return why.empty();
  }

  App& app_;
  std::string recordFile_;
  bool recordWritten_ = true;
};

}  // namespace

std::string entryReplayFile(const std::string& saveFolder, const std::string& board, long long entryId) {
  return (std::filesystem::path(saveFolder) / "replays" / (board + "-" + std::to_string(entryId) + ".replay")).string();
}

void recordRounds(App& app, const eng::LaunchOptions& options) {
  auto files = std::make_shared<RoundFiles>(app, options.recordFile);
  app.recorder = std::make_unique<eng::RoundRecorder>(app.engine, std::set<std::string>{"level1", "level2"},
                                                      [files](const eng::Replay& r) { files->keep(r); });
  // A won round is kept at once: the player may close the game on the victory screen.
  app.recorder->onDecided = [&app, files](const eng::Replay& r) {
    if (r.outcome.result != "won") return;
    files->keep(r);
    if (app.worldBoard) app.worldBoard->roundWon(r);
  };
  app.engine.finishRun = [&app, files] {
    app.recorder.reset();  // the round still on ends with the run
    return files->recordWritten();
  };
}

}  // namespace game
