#include "app/round_replays.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/app.h"
#include "battle/profile.h"
#include "engine/log.h"
#include "engine/replay.h"

namespace game {

namespace {

// Written whole under another name and then renamed, so a round cut off
// while it is written leaves the earlier replay whole.
void writeWhole(const std::filesystem::path& file, const std::string& text) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  const std::filesystem::path partial = file.string() + ".partial";
  {
    std::ofstream out(partial, std::ios::binary);
    out << text;
    if (!out) {
      eng::log("replay: cannot write " + file.string());
      std::filesystem::remove(partial, ec);
      return;
    }
  }
  std::filesystem::rename(partial, file, ec);
  if (ec) eng::log("replay: cannot write " + file.string());
}

const char* boardOf(const std::string& level) {
  if (level == "level1") return battle::kEasy.leaderboardId;
  if (level == "level2") return battle::kHard.leaderboardId;
  return nullptr;
}

}  // namespace

std::string entryReplayFile(const std::string& saveFolder, const std::string& board, long long entryId) {
  return (std::filesystem::path(saveFolder) / "replays" / (board + "-" + std::to_string(entryId) + ".replay")).string();
}

void recordRounds(App& app, const eng::LaunchOptions& options) {
  const std::string recordFile = options.recordFile;
  auto done = [&app, recordFile](const eng::Replay& replay) {
    const std::string text = eng::formatReplay(replay);
    const bool saving = app.saveStore && app.saveStore->persistent();
    const std::string folder = app.engine.system.documentsFolder();
    if (!recordFile.empty()) {
      writeWhole(recordFile, text);
    } else if (saving) {
      writeWhole(std::filesystem::path(folder) / "last-round.replay", text);
    }
    // The win's score is its board's latest entry.
    auto* local = dynamic_cast<eng::LocalGameServices*>(app.engine.services.get());
    const char* board = boardOf(replay.level);
    if (replay.outcome.result != "won" || !saving || !local || !board) return;
    if (const long long id = local->scores().latest(board)) writeWhole(entryReplayFile(folder, board, id), text);
  };
  app.recorder = std::make_unique<eng::RoundRecorder>(app.engine, std::set<std::string>{"level1", "level2"}, done);
}

}  // namespace game
