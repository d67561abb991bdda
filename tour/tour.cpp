#include "tour/tour.h"

#include "app/app.h"
#include "battle/level.h"
#include "tour/guide.h"

namespace game {

namespace {

// The Tour's profile: the Easy stage and the Easy target, which its target
// board teaches for the level that follows; no leaderboard.
const battle::Profile& tourProfile() {
  static const battle::Profile kTour = [] {
    battle::Profile p = battle::kEasy;
    p.scene = "Tour";
    p.leaderboardId = nullptr;
    return p;
  }();
  return kTour;
}

// Of the battle level's own starts the Tour keeps none: the guide starts
// the spawners, and no carrier flies (a resume gives back only what its
// pause held).
constexpr battle::StartSwitches kTourStarts = {
    .writesTourFlag = false,
    .ambience = false,
    .introPicture = false,
    .roundStart = false,
    .carriers = false,
    .energyAndClock = false,
};

// The Tour's round: every kill is worth 10, nothing goes to the game
// service and the round end is silent.
constexpr battle::RoundRules kTourRules = {
    .streamRewards = false,
    .submitsScore = false,
    .roundEndSounds = false,
    .levelPauseMenu = false,
};

}  // namespace

std::unique_ptr<eng::SceneModule> makeTour(eng::Scene& scene, App& app) {
  return std::make_unique<battle::Level>(scene, app, tourProfile(), kTourStarts,
                                         std::make_unique<tour::Guide>(scene.engine()), kTourRules);
}

}  // namespace game
