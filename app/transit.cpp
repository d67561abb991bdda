/*
 * Runs a loading scene: create frees hidden scenes, puts up the poster and sets the way forward,
 * and hide lets go of the keys and the poster.
 */
#include "app/transit.h"

#include "app/app.h"
#include "app/back_key.h"
#include "app/poster.h"
#include "app/routes.h"
#include "engine/log.h"

namespace game {

namespace {

class Transit final : public eng::SceneModule {
public:
  explicit Transit(eng::Scene& scene) : scene_(scene), keys_(scene.engine(), nullptr) {}

  void create() override {
    // Comes first, so hidden scenes are gone before the poster is made.
    purge();
    eng::log(scene_.name() + ": loading");
    poster_ = std::make_unique<Poster>(scene_.engine(), scene_.id(), true, comingLevel());
    follow(scene_, Way::Forward);
  }

  void show(eng::Phase) override { purge(); }

  void hide(eng::Phase) override {
    // Only LoadingPageTwo purges once more while it hides; the other pages purge in create and
    // show alone.
    if (scene_.name() == "LoadingPageTwo") purge();
    keys_.deactivate();
    poster_.reset();
  }

  void publish(eng::StateDump& out) const override { out.set("keysActive", keys_.active()); }

private:
  void purge() { scene_.engine().scenes.purgeHidden(); }
  // The level a loading page leads to, as the player picked it on the menu.
  std::string comingLevel() const {
    // MenuPerge matches neither name and gets an empty level text.
    if (scene_.name() == "LoadingPageOne") return "EASY LEVEL";
    if (scene_.name() == "LoadingPageTwo") return "HARD LEVEL";
    return "";
  }

  eng::Scene& scene_;
  backKeyHandler keys_;
  std::unique_ptr<Poster> poster_;
};

}  // namespace

std::unique_ptr<eng::SceneModule> makeTransit(eng::Scene& scene, App&) { return std::make_unique<Transit>(scene); }

}  // namespace game
