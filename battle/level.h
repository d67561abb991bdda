#pragma once
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "battle/aim.h"
#include "battle/carriers.h"
#include "battle/firing.h"
#include "battle/hits.h"
#include "battle/hud.h"
#include "battle/layers.h"
#include "battle/level_list.h"
#include "battle/monsters.h"
#include "battle/pause.h"
#include "battle/profile.h"
#include "battle/round.h"
#include "battle/round_end.h"
#include "battle/stage.h"
#include "battle/timeline.h"
#include "battle/variant.h"
#include "engine/engine.h"

namespace game::battle {

// The battle level: one scene, made `level1` or `level2` by its profile.
// Its state starts from these initial values at every visit; the routines
// of the level's parts (aim, firing, monsters, ...) work on it.
class Level final : public eng::SceneModule {
public:
  Level(eng::Scene& scene, App& app, const Profile& profile, StartSwitches starts = {},
        std::unique_ptr<LevelVariant> variant = nullptr, RoundRules rules = {});
  ~Level() override;

  void create() override;
  void show(eng::Phase phase) override;
  void hide(eng::Phase phase) override;
  void destroy() override;
  void publish(eng::StateDump& out) const override;
  std::optional<eng::RoundOutcome> outcome() const override;
  void resized() override;

  eng::Scene& scene;
  eng::Engine& engine;
  App& app;
  const Profile& profile;
  const StartSwitches starts;
  const RoundRules rules;
  std::unique_ptr<LevelVariant> variant;  // the tour's differences; null on the battle levels

  // The stage frame's edges as the level was built.
  double L, T, R, B;
  static constexpr double cx = eng::StageFrame::cx, cy = eng::StageFrame::cy;

  // The numbers of the round and the rules that change them.
  Round round;

  // Flags.
  bool spawning = true;
  // A spawner chain has a link pending.
  bool leftSpawnerRunning = false, rightSpawnerRunning = false;
  bool firing = true;
  bool rightBulletFlying = false, leftBulletFlying = false;  // from its outward leg until back at rest
  bool fireEnabled = true;

  // Counters and values.
  int tickCounter = 0;
  int spawnInterval = 600;
  int aimPose = 8;
  int facing = 1;
  int bulletSide = 1;
  double shotTargetX = cx + 160, shotTargetY = cy + 100;
  int leftMonsterCount = 0, rightMonsterCount = 0;

  // Sound channels.
  eng::Channel musicChannel, pantingChannel, footstepsChannel;

  // Scenery.
  eng::Obj backdrop, clouds, buildings, trees, leftTree, rightTree, moon;
  // Tunnel, walls and fragments.
  eng::Obj tunnel;
  WallSide leftWall, rightWall;
  eng::Obj pitFloor, rightSlidingBlock, leftSlidingBlock;
  List<eng::Obj> floatingSteps;
  // Bullets, gunman and controls.
  eng::Obj rightBullet, leftBullet, muzzleFlash;
  List<eng::Obj> tracer;
  eng::Obj gunmanBody, gunmanHead, gunmanGun, gunmanPoof;
  eng::Obj aimTrack, aimKnob, fireButton;
  eng::Obj rightAimMarker, topAimMarker, leftAimMarker;
  List<eng::Obj> leftLedges, rightLedges;
  // Carriers (entry 5 is the intro picture) and effects.
  List<eng::Obj> bombCarriers;
  eng::Obj introBackdrop;
  eng::Obj hitSpark, diamondPop, groundBlast;

  // The state of each part that only it uses, and the objects built when the
  // level is fully shown, by the part that owns them. An object of a part that
  // is not built (yet) is null.
  Aim aim;
  Shots shots;
  Monsters monsters;
  Hits hits;
  Carriers carriers;
  Hud hud;
  RoundEnd result;
  PauseMenu pause;
  Timeline timeline;
  Layers layers;

  // Monsters, by spawn number; an entry is emptied when its monster is removed.
  List<eng::Obj> leftMonsters, rightMonsters;

  // Timers and tweens of the level, owned by its scene.
  eng::TimerId after(eng::Ms delay, std::function<void()> fn) { return scene.after(delay, std::move(fn)); }
  eng::TimerId every(eng::Ms period, std::function<void()> fn) { return scene.every(period, std::move(fn)); }
  eng::TweenId tween(const eng::Obj& target, eng::TweenTo to) { return scene.tween(target, std::move(to)); }
  eng::Channel play(const char* key, bool loop = false);

  // The three one-second ticks (clock, energy, timeline) end with the round.
  void cancelRoundTicks();
  void cancelFootsteps();

private:
  void roundStart();
  void footstepsLoop();
  void startAmbience();
  void readSaveRow();
  void removeStage();
  void removeMonsters();

  int keyListener_ = 0;
  bool hidden_ = false;
  eng::TimerId timelineTick_, energyTick_, clockTick_;
  eng::TimerId footstepsTimer_;
};

// Makes the scene module of a battle level with the given profile.
std::unique_ptr<eng::SceneModule> makeLevel(eng::Scene& scene, App& app, const Profile& profile);

}  // namespace game::battle
