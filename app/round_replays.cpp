#include "app/round_replays.h"

#include <filesystem>
#include <future>
#include <memory>
#include <vector>

#include "app/app.h"
#include "app/whole_file.h"
#include "app/world_board.h"
#include "battle/profile.h"
#include "engine/log.h"
#include "engine/replay.h"

namespace game {

namespace {

// The page has no threads to write beside the frame (starting one aborts the
// game): there the files are written in the frame, into the page's memory,
// and reach the browser's storage with the save's next write.
#ifdef __EMSCRIPTEN__
constexpr std::launch kOffTheFrame = std::launch::deferred;
#else
constexpr std::launch kOffTheFrame = std::launch::async;
#endif

const char* boardOf(const std::string& level) {
  if (level == "level1") return battle::kEasy.leaderboardId;
  if (level == "level2") return battle::kHard.leaderboardId;
  return nullptr;
}

// Where the run's rounds go, and whether each of them got there.
class RoundFiles {
public:
  RoundFiles(App& app, std::string recordFile) : app_(app), recordFile_(std::move(recordFile)) {}

  ~RoundFiles() { finish(); }

  // The round as it stands: the --record file or the save folder's last
  // round, and a won round beside its leaderboard entry too. The files are
  // written (and synced) off the frame, one keep after the other.
  void keep(const eng::Replay& replay) {
    const std::string text = eng::formatReplay(replay);
    const bool saving = app_.saveStore && app_.saveStore->persistent();
    const std::filesystem::path folder = app_.engine.system.documentsFolder();
    std::vector<std::filesystem::path> files;
    bool isRecord = false;
    if (!recordFile_.empty()) {
      files.emplace_back(recordFile_);
      isRecord = true;
    } else if (saving) {
      files.push_back(folder / "last-round.replay");
    }
    const char* board = boardOf(replay.level);
    // Filed under the entry this very win made, never under whichever entry is latest.
    if (replay.outcome.result == "won" && saving && board && app_.scoreTable) {
      if (const long long id = app_.scoreTable->lastAdded(board))
        files.emplace_back(entryReplayFile(folder, board, id));
    }
    if (files.empty()) return;
    sayWhatFailed();
    pending_ = std::async(kOffTheFrame, [files = std::move(files), text, isRecord] {
      Written out;
      for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string why = writeWholeFile(files[i], text);
        if (why.empty()) continue;
        out.failures.push_back("replay: cannot write " + files[i].string() + " (" + why + "); the earlier one is kept");
        if (i == 0 && isRecord) out.recordWritten = false;
      }
      return out;
    });
#ifdef __EMSCRIPTEN__
    sayWhatFailed();  // written now, while the page's save folder takes it
#endif
  }
  // Waits for the files still being written; whether every record reached its file.
  bool finish() {
    sayWhatFailed();
    return recordWritten_;
  }

private:
  struct Written {
    std::vector<std::string> failures;
    bool recordWritten = true;
  };
  // Waits for the last keep's files and says which of them failed.
  void sayWhatFailed() {
    if (!pending_.valid()) return;
    const Written out = pending_.get();
    for (const std::string& line : out.failures) eng::log(line);
    recordWritten_ = out.recordWritten && recordWritten_;
  }

  App& app_;
  std::string recordFile_;
  bool recordWritten_ = true;
  std::future<Written> pending_;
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
    return files->finish();
  };
}

}  // namespace game
