#include "menus/leaderboard.h"

#include "app/back_key.h"
#include "app/routes.h"
#include "engine/log.h"
#include "menus/screen.h"

namespace game {

namespace {

class LeaderBoard final : public eng::SceneModule {
public:
  explicit LeaderBoard(eng::Scene& scene)
      : scene_(scene), keys_(scene.engine(), [this] { follow(scene_, Way::Back); }) {}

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
    engine.services->showLeaderboards(engine.system.platformName() == "Android" ? "" : "AllTime");
  }

  void show(eng::Phase) override { purge(); }

  void hide(eng::Phase phase) override {
    keys_.deactivate();
    if (phase != eng::Phase::Did) return;
    if (leaderboardTitle) leaderboardTitle->removeSelf();
    if (leaderboardBackground) leaderboardBackground->removeSelf();
    leaderboardTitle = leaderboardBackground = nullptr;
  }

  void publish(eng::StateDump& out) const override { out.set("leaderboardKeysActive", keys_.active()); }

private:
  void purge() { scene_.engine().scenes.purgeHidden(); }

  eng::Scene& scene_;
  BackKeyHandler keys_;  // its flag is `leaderboardKeysActive`
  eng::Obj leaderboardBackground, leaderboardTitle;
};

}  // namespace

std::unique_ptr<eng::SceneModule> makeLeaderBoard(eng::Scene& scene, App&) {
  return std::make_unique<LeaderBoard>(scene);
}

}  // namespace game
