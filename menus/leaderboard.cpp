#include "menus/leaderboard.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "app/app.h"
#include "app/back_key.h"
#include "app/round_replays.h"
#include "app/routes.h"
#include "engine/edges.h"
#include "engine/log.h"
#include "menus/board_view.h"
#include "menus/name_editor.h"
#include "menus/screen.h"
#include "menus/world_view.h"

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
    if (app_.worldBoard) {
      out.set("worldTabShown", worldShown_);
      out.set("playerName", app_.worldBoard->name());
    }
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
    worldShown_ = false;
    tabsDrawn_ = false;
    drawTabs();
    // In the browser the board is found a moment after the start: the tabs come when it is.
    if (!tabsDrawn_ && !waitingForBoard_) {
      waitingForBoard_ = true;
      scene_.every(200, [this] {
        if (!tabsDrawn_ && view_ && !worldShown_) drawTabs();
      });
    }
    // The boards' own heading replaces the title, which would show between them.
    if (leaderboardTitle) leaderboardTitle->alpha = 0;
  }

  // Local and World, when the game has a world board: push buttons, so the
  // keys and a pad reach them as a finger does.
  void drawTabs() {
    if (!app_.worldBoard || !view_) return;
    tabsDrawn_ = true;
    const eng::StageFrame& f = scene_.engine().stage;
    const auto tab = [this, &f](const char* name, const char* label, double fromRight, bool chosen, auto pressed) {
      eng::Obj button = scene_.button("back3.png", "back3.png", {62, 22}, pressed, view_.get());
      button->name = name;
      button->x = f.R - fromRight;
      button->y = f.T + 24;
      eng::Obj text = whiteText(scene_, label, 16, view_.get());
      text->x = button->x;
      text->y = button->y;
      if (chosen) scene_.engine().display.setText(*text, std::string("> ") + label + " <");
      eng::pin(button, eng::EdgeX::Right, eng::EdgeY::Top);
      eng::pin(text, eng::EdgeX::Right, eng::EdgeY::Top);
    };
    tab("localTab", "Local", 110, !worldShown_, [this] {
      if (worldShown_ && keys_.active() && !leaving_) scene_.after(0, [this] { swapView(false); });
    });
    tab("worldTab", "World", 42, worldShown_, [this] {
      if (!worldShown_ && keys_.active() && !leaving_) scene_.after(0, [this] { swapView(true); });
    });
  }

  void swapView(bool world) {
    if (!keys_.active() || leaving_) return;
    scene_.engine().audio->play(app_.sfx()["ButtonTap"], false);
    if (view_) view_->removeSelf();
    view_ = nullptr;
    if (!world) return openView();
    worldShown_ = true;
    view_ = drawWorldView(
        scene_, worldPages_ ? &*worldPages_ : nullptr, [this] { backButton(); },
        [this](long long id) { watchWorldRound(id); });
    drawTabs();
    drawNameButton();
    if (worldPages_ || fetching_) return;
    fetching_ = true;
    app_.worldBoard->fetchPages([this, alive = alive_](const WorldPages& pages) {
      if (!*alive) return;
      fetching_ = false;
      worldPages_ = pages;
      if (worldShown_ && view_) swapView(true);
    });
  }

  // The player's name, changed on a screen of its own over the World tab.
  void drawNameButton() {
    const eng::StageFrame& f = scene_.engine().stage;
    eng::Obj button = scene_.button(
        "back3.png", "back3.png", {112, 22},
        [this] {
          if (keys_.active() && !leaving_ && !nameEditor_) scene_.after(0, [this] { editName(); });
        },
        view_.get());
    button->name = "nameButton";
    button->x = f.L + 122;
    button->y = f.T + 24;
    eng::Obj text = whiteText(scene_, app_.worldBoard->name(), 14, view_.get());
    text->x = button->x;
    text->y = button->y;
    // A long name is drawn smaller to stay on its button, clear of the heading.
    constexpr double kNameWidth = 104;
    if (text->width > kNameWidth) text->xScale = text->yScale = kNameWidth / text->width;
    eng::pin(button, eng::EdgeX::Left, eng::EdgeY::Top);
    eng::pin(text, eng::EdgeX::Left, eng::EdgeY::Top);
  }

  void editName() {
    if (!view_ || nameEditor_) return;
    scene_.engine().audio->play(app_.sfx()["ButtonTap"], false);
    view_->alpha = 0;
    nameEditor_ = std::make_unique<NameEditor>(scene_, app_.worldBoard->name(), !app_.worldBoard->named(), "",
                                               [this](const std::string& name) {
                                                 scene_.after(0, [this, name] {
                                                   if (!nameEditor_) return;
                                                   nameEditor_.reset();
                                                   if (!name.empty()) app_.worldBoard->rename(name);
                                                   swapView(true);
                                                 });
                                               });
  }

  // A round of the world board: fetched into the save folder, then watched as a local one.
  void watchWorldRound(long long id) {
    if (leaving_ || !keys_.active()) return;
    app_.worldBoard->fetchReplay(id, [this, alive = alive_](const std::string& file) {
      if (*alive && !file.empty()) watchReplay(file);
    });
  }

  // The round plays in a window of its own, or over this scene in the page; this one waits
  // behind it.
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
    *alive_ = false;
    nameEditor_.reset();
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
  // The World tab: shown, its pages once fetched, and whether this scene is still there for an answer.
  bool worldShown_ = false, fetching_ = false, tabsDrawn_ = false, waitingForBoard_ = false;
  std::optional<WorldPages> worldPages_;
  std::unique_ptr<NameEditor> nameEditor_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

std::unique_ptr<eng::SceneModule> makeLeaderBoard(eng::Scene& scene, App& app) {
  return std::make_unique<LeaderBoard>(scene, app);
}

}  // namespace game
