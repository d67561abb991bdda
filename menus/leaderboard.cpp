#include "menus/leaderboard.h"

#include <filesystem>
#include <system_error>

#include "app/app.h"
#include "app/back_key.h"
#include "app/round_replays.h"
#include "app/routes.h"
#include "engine/log.h"
#include "menus/board_view.h"
#include "menus/screen.h"

namespace game {

namespace {

class LeaderBoard final : public eng::SceneModule {
public:
  LeaderBoard(eng::Scene& scene, App& app)
      : scene_(scene), app_(app), keys_(scene.engine(), [this] { follow(scene_, Way::Back); }) {}

  void create() override {
    purge();
    eng::log("LeaderBoard: create");
    leaderboardBackground = coverScreen(scene_, "Background (2).png");
    leaderboardBackground->name = "leaderboardBackground";
    leaderboardTitle = whiteText(scene_, "Leaderboard", 30);
    leaderboardTitle->x = eng::StageFrame::cx;
    leaderboardTitle->y = eng::StageFrame::cy;
    leaderboardTitle->name = "leaderboardTitle";
    // If the service cannot show its view, the title screen is all there is.
    // Android asks with no options; every other platform for the all-time board.
    eng::Engine& engine = scene_.engine();
    local_ = dynamic_cast<eng::LocalGameServices*>(engine.services.get());
    if (local_) local_->setView([this] { openView(); });
    engine.services->showLeaderboards(engine.system.platformName() == "Android" ? "" : "AllTime");
  }

  void show(eng::Phase) override { purge(); }

  void hide(eng::Phase phase) override {
    keys_.deactivate();
    closeView();
    if (phase != eng::Phase::Did) return;
    if (leaderboardTitle) leaderboardTitle->removeSelf();
    if (leaderboardBackground) leaderboardBackground->removeSelf();
    leaderboardTitle = leaderboardBackground = nullptr;
  }

  void destroy() override { closeView(); }

  void publish(eng::StateDump& out) const override {
    out.set("leaderboardKeysActive", keys_.active());
    out.set("boardViewShown", view_ != nullptr);
  }

private:
  void purge() { scene_.engine().scenes.purgeHidden(); }

  // The local provider's view: the boards over the title screen, with a
  // button that leads back as the back key does.
  void openView() {
    if (view_ || !keys_.active()) return;
    eng::Engine& engine = scene_.engine();
    BoardReplays replays;
    replays.replayOf = [folder = engine.system.documentsFolder()](const std::string& board, long long id) {
      std::error_code ec;
      std::string file = entryReplayFile(folder, board, id);
      return std::filesystem::is_regular_file(file, ec) ? file : std::string();
    };
    replays.watch = [this](const std::string& file) { watchReplay(file); };
    view_ = drawBoardView(
        scene_, local_->scores(), [this] { backButton(); }, replays);
    // The boards' own heading replaces the title, which would show between them.
    if (leaderboardTitle) leaderboardTitle->alpha = 0;
  }

  // The round plays in a window of its own; this one waits behind it.
  void watchReplay(const std::string& file) {
    if (leaving_ || !keys_.active()) return;
    eng::Engine& engine = scene_.engine();
    engine.audio->play(app_.sfx()["ButtonTap"], false);
    engine.events.add("watch replay " + file);
    if (engine.system.watchReplay) engine.system.watchReplay(file);
  }

  void backButton() {
    if (leaving_ || !keys_.active()) return;
    leaving_ = true;
    scene_.engine().audio->play(app_.sfx()["ButtonTap"], false);
    follow(scene_, Way::Back);
  }

  void closeView() {
    if (local_) local_->setView(nullptr);
    if (view_) view_->removeSelf();
    view_ = nullptr;
  }

  eng::Scene& scene_;
  App& app_;
  backKeyHandler keys_;  // its flag is `leaderboardKeysActive`
  eng::Obj leaderboardBackground, leaderboardTitle;
  eng::LocalGameServices* local_ = nullptr;
  eng::Obj view_;
  bool leaving_ = false;
};

}  // namespace

std::unique_ptr<eng::SceneModule> makeLeaderBoard(eng::Scene& scene, App& app) {
  return std::make_unique<LeaderBoard>(scene, app);
}

}  // namespace game
