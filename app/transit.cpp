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
    purge();
    eng::log(scene_.name() + ": loading");
    poster_ = showPoster(scene_.engine(), scene_.id());
    loading_ = scene_.text("Loading..", "Digitalt.ttf", 30, eng::Color{255, 255, 255, 255});
    loading_->x = eng::StageFrame::cx;
    loading_->y = eng::StageFrame::cy;
    loading_->name = "loadingText";
    follow(scene_, Way::Forward);
  }

  void show(eng::Phase) override { purge(); }

  void hide(eng::Phase) override {
    if (scene_.name() == "LoadingPageTwo") purge();
    keys_.deactivate();
    if (loading_) loading_->removeSelf();
    if (poster_) poster_->removeSelf();
    loading_ = poster_ = nullptr;
  }

  void publish(eng::StateDump& out) const override { out.set("keysActive", keys_.active()); }

private:
  void purge() { scene_.engine().scenes.purgeHidden(); }

  eng::Scene& scene_;
  BackKeyHandler keys_;
  eng::Obj poster_, loading_;
};

}  // namespace

std::unique_ptr<eng::SceneModule> makeTransit(eng::Scene& scene, App&) { return std::make_unique<Transit>(scene); }

}  // namespace game
