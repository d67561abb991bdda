/*
 * Takes one battle scene through its life and holds the state that the level's parts share. create
 * builds the stage and sets the round to start 4000 ms later; show, once complete, adds the panels
 * and starts the energy and clock ticks. hide freezes the round and removes the stage, and destroy
 * removes the panels, monsters and layers and stops the long sounds. The parts are free functions
 * that take the Level and work on its members, while the start switches and an optional variant
 * decide which of them run.
 */
#include "battle/level.h"

#include <cstdlib>

#include "app/routes.h"
#include "battle/monsters.h"
#include "battle/pause.h"
#include "battle/scenery.h"
#include "battle/stage.h"
#include "engine/log.h"

namespace game::battle {

using eng::Obj;

// Members are initialised in the order the class declares them, so engine must stay declared
// before L, T, R and B, which read its stage. The profile is held by reference and has to outlive
// the level.
Level::Level(eng::Scene& scene, App& app, const Profile& profile, StartSwitches starts,
             std::unique_ptr<LevelVariant> variant, RoundRules rules)
    : scene(scene),
      engine(scene.engine()),
      app(app),
      profile(profile),
      starts(starts),
      rules(rules),
      variant(std::move(variant)),
      L(engine.stage.L),
      T(engine.stage.T),
      R(engine.stage.R),
      B(engine.stage.B),
      round(profile.targetDiamonds, profile.energyDrain) {
  // The knob's travel is 124 long and hangs from the right edge: with R at 480 it runs from 306 to
  // 430.
  aim.knobMinX = R - 174;
  aim.knobMaxX = R - 50;
  if (starts.ambience) app.sfx();
  keyListener_ = engine.input.addKeyListener([this](const eng::KeyEvent& e) { return backKeyHandler(*this, e); });
}

// The key listener captures this level, so it must be gone before the level is. It stays
// registered through hide, which only clears keyHandlerActive.
Level::~Level() { engine.input.removeKeyListener(keyListener_); }

eng::Channel Level::play(const char* key, bool loop) {
  return engine.audio->play(variant ? variant->sound(key) : app.sfx()[key], loop);
}

void Level::create() {
  engine.physics.start();
  buildScenery(*this);
  buildStage(*this);
  buildShotsAndGunman(*this);
  buildControlsAndLedges(*this);
  if (starts.roundStart) after(4000, [this] { roundStart(); });
  buildCarriers(*this);
  buildEffects(*this);
  // Runs after the builders because it moves the aim markers, track, knob and fire button into the
  // control layer and skips those that are still null.
  buildPlayLayers(*this);
  if (starts.carriers) startCarrierCycle(*this);
  buildStageLayers(*this);
  if (variant) variant->created(*this);
}

// 4000 ms after create: the monsters come and the timeline starts.
void Level::roundStart() {
  slidingBlocksLoop(*this);
  runLeftSpawner(*this);
  runRightSpawner(*this);
  monsterCrossing(*this);
  // This tick's id is not kept, so cancelRoundTicks leaves it running after the round's end; the
  // scene's own timer cleanup stops it.
  every(1000, [this] {
    ++tickCounter;
    eng::log("tick " + std::to_string(tickCounter));
  });
  fallenCleanupLeft(*this);
  fallenCleanupRight(*this);
  timelineTick_ = every(1000, [this] { battleTimelineTick(*this); });
}

void Level::footstepsLoop() {
  footstepsChannel = play("Monsterfoots");
  // Each pass books the next one and overwrites the stored id, so cancelFootsteps always cancels
  // the pending link. That ends the chain but not a sound already playing.
  footstepsTimer_ = after(10000, [this] { footstepsLoop(); });
}

void Level::startAmbience() {
  musicChannel = play("Background", true);
  // The delays all count from show, not from one another: the start sound comes at 1000 ms, the
  // first footsteps at 3000 and the panting at 4300.
  after(4300, [this] { pantingChannel = play("Monsterpanting", true); });
  after(1000, [this] { play("StartingMOnSound"); });
  after(3000, [this] {
    footstepsLoop();
    introCrossfade(*this);
  });
}

void Level::readSaveRow() {
  // Without a row both times keep their values; with several, the last row wins. A missing column
  // gives an empty time, just as a null one does.
  for (const Row& row : app.saveStore->select(SaveStore::kSelect)) {
    auto get = [&row](const char* column) {
      auto it = row.find(column);
      return it == row.end() ? std::nullopt : it->second;
    };
    result.lastTime = get("newtime");
    result.bestTime = get("besttime");
  }
}

void Level::show(eng::Phase phase) {
  if (phase != eng::Phase::Did) return;
  if (starts.writesTourFlag) app.saveStore->exec(SaveStore::kClearTour);
  if (starts.ambience) startAmbience();
  buildBombBlast(*this);
  buildHud(*this);
  buildResultObjects(*this);
  buildPauseObjects(*this);
  if (variant) {
    variant->buildPanels(*this);
  } else {
    buildStoryPanels(*this);
  }
  // Every panel must exist by now: this call moves them into the top layer and skips null ones, so
  // a panel built later would be left out of it.
  buildTopLayer(*this);
  readSaveRow();
  showBestTime(*this);
  if (starts.energyAndClock) {
    energyTick_ = every(1000, [this] { energyTick(*this); });
    clockTick_ = every(1000, [this] { clockTick(*this); });
  }
  treesMoonDrift(*this);
  cloudDrift(*this);
  if (starts.carriers) startBombHitCheck(*this);
  engine.physics.start();
  if (variant) variant->shown(*this);
}

void Level::hide(eng::Phase) {
  pause.keyHandlerActive = false;
  engine.physics.stop();
  round.paused = true;
  spawning = false;
  fireEnabled = false;
  firing = false;
  // The phase is not looked at, so this body runs on every hide call; hidden_ keeps the log to one
  // line.
  if (!hidden_) eng::log(profile.scene + std::string(": hidden, play stopped"));
  hidden_ = true;
  // Timers and tweens end before the objects are removed, so no late callback works on a removed
  // one.
  scene.endTimersAndTweens();
  removeStage();
  removeBombBlast(*this);
  removeHud(*this);
  removeResultObjectsAtHide(*this);
}

void Level::removeStage() {
  Obj* const members[] = {&backdrop,
                          &clouds,
                          &buildings,
                          &trees,
                          &leftTree,
                          &rightTree,
                          &moon,
                          &tunnel,
                          &leftWall.wall,
                          &leftWall.rubble,
                          &rightWall.wall,
                          &rightWall.rubble,
                          &leftWall.fragments[1],
                          &leftWall.fragments[2],
                          &leftWall.fragments[3],
                          &leftWall.fragments[4],
                          &leftWall.fragments[5],
                          &leftWall.stub,
                          &leftWall.post,
                          &rightWall.fragments[1],
                          &rightWall.fragments[2],
                          &rightWall.fragments[3],
                          &rightWall.fragments[4],
                          &rightWall.fragments[5],
                          &rightWall.stub,
                          &rightWall.post,
                          &pitFloor,
                          &rightSlidingBlock,
                          &leftSlidingBlock,
                          &rightBullet,
                          &leftBullet,
                          &muzzleFlash,
                          &gunmanBody,
                          &gunmanHead,
                          &gunmanGun,
                          &gunmanPoof,
                          &aimTrack,
                          &aimKnob,
                          &fireButton,
                          &rightAimMarker,
                          &topAimMarker,
                          &leftAimMarker,
                          &introBackdrop,
                          &hitSpark,
                          &diamondPop,
                          &groundBlast};
  // Handles are not emptied here, unlike in removeMonsters. A new stage object must be added to
  // the list above to be removed at hide.
  for (Obj* o : members) {
    if (*o) (*o)->removeSelf();
  }
  for (List<Obj>* list : {&floatingSteps, &tracer, &leftLedges, &rightLedges, &bombCarriers}) {
    for (int i = 1; i <= list->size(); ++i) {
      if (Obj& o = (*list)[i]) o->removeSelf();
    }
  }
}

void Level::removeMonsters() {
  for (List<Obj>* list : {&leftMonsters, &rightMonsters}) {
    for (int i = 1; i <= list->size(); ++i) {
      if (Obj& o = (*list)[i]) {
        o->removeSelf();
        // Emptying the entry keeps the list's length, so the other spawn numbers still match their
        // places, and heldAt can no longer find this monster.
        o = nullptr;
      }
    }
  }
}

// Every timer and tween of the level ends with its scene, right after this.
void Level::destroy() {
  removeResultObjectsAtDestroy(*this);
  removePauseObjects(*this);
  removeStoryPanels(*this);
  removeMonsters();
  // The music and the panting loop, so they would not end by themselves. They play on after hide
  // until this point.
  engine.audio->stop(pantingChannel);
  engine.audio->stop(footstepsChannel);
  engine.audio->stop(musicChannel);
  if (variant) variant->destroyed(*this);
  removeLayers(*this);
}

// The controls moved with the screen's edges; the knob's travel and its
// last accepted place move with the right edge.
void Level::resized() {
  // Taken before R is overwritten below. If R goes from 480 to 520 the shift is 40, and the travel
  // 306 to 430 becomes 346 to 470.
  const double shift = engine.stage.R - R;
  aim.knobMinX += shift;
  aim.knobMaxX += shift;
  // A value of 0 is left alone, since shifting it would make it look like a real knob place.
  if (aim.lastKnobX != 0) aim.lastKnobX += shift;
  L = engine.stage.L;
  T = engine.stage.T;
  R = engine.stage.R;
  B = engine.stage.B;
}

void Level::cancelRoundTicks() {
  for (eng::TimerId tick : {clockTick_, timelineTick_, energyTick_}) engine.timers.cancel(tick);
}

void Level::cancelFootsteps() { engine.timers.cancel(footstepsTimer_); }

// `winRequested` and `loseRequested` name the moment between an end check
// and the end it starts, which no dump falls into: both stay false.
void Level::publish(eng::StateDump& out) const {
  out.set("spawning", spawning);
  out.set("paused", round.paused);
  out.set("firing", firing);
  out.set("fireEnabled", fireEnabled);
  out.set("bombArmed", carriers.bombArmed);
  out.set("diamondDecay", round.diamondDecay);
  out.set("winRequested", false);
  // True until the round is won, so both pending flags are true while it runs, and after a win
  // losePending stays true.
  out.set("winPending", round.outcome() != Outcome::Won);
  out.set("loseRequested", false);
  out.set("losePending", round.outcome() != Outcome::Lost);
  out.set("leavingScene", pause.leavingScene);
  out.set("backKeyArmed", pause.backKeyArmed);
  out.set("quitPromptShown", pause.quitPromptShown);
  out.set("keyHandlerActive", pause.keyHandlerActive);
  out.set("gameSecond", round.gameSecond);
  out.set("clockSeconds", round.clockSeconds());
  out.set("energyTicks", round.energyTicks());
  out.set("tickCounter", tickCounter);
  out.set("carrierPhase", carriers.carrierPhase);
  out.set("spawnInterval", spawnInterval);
  out.set("platformSlideTime", timeline.platformSlideTime);
  out.set("rightBlockReach", timeline.rightBlockReach);
  out.set("leftBlockReach", timeline.leftBlockReach);
  out.set("firstBlastSide", timeline.firstBlastSide);
  out.set("aimPose", aimPose);
  out.set("facing", facing);
  out.set("bulletSide", bulletSide);
  out.set("shotTargetX", shotTargetX);
  out.set("shotTargetY", shotTargetY);
  out.set("knobMinX", aim.knobMinX);
  out.set("knobMaxX", aim.knobMaxX);
  out.set("leftMonsterCount", leftMonsterCount);
  out.set("rightMonsterCount", rightMonsterCount);
  out.set("leftLane", monsters.leftLane);
  out.set("PointIdRight", monsters.rightLane);
  out.set("killCount", hits.killCount);
  out.set("lastWallContactLeft", hits.lastWallContactLeft);
  out.set("lastWallContactRight", hits.lastWallContactRight);
  out.set("lastKilledLeft", hits.lastKilledLeft);
  out.set("lastKilledRight", hits.lastKilledRight);
  out.set("lastKnobX", aim.lastKnobX);
  out.set("leftZoneLatch", aim.leftZoneLatch);
  out.set("topZoneLatch", aim.topZoneLatch);
  out.set("rightZoneLatch", aim.rightZoneLatch);
  // A saved time goes out as quoted text, a missing one as a bare 0.
  out.raw("bestTime", result.bestTime ? eng::StateDump::quote(*result.bestTime) : "0");
  out.raw("lastTime", result.lastTime ? eng::StateDump::quote(*result.lastTime) : "0");
  out.set("finalTime", result.finalTime);
  publishHud(*this, out);
}

// The energy as the dump shows it, so that a replay keeps what a player reads.
std::optional<eng::RoundOutcome> Level::outcome() const {
  eng::RoundOutcome o;
  o.result = round.outcome() == Outcome::Won ? "won" : round.outcome() == Outcome::Lost ? "lost" : "running";
  o.seconds = round.clockSeconds();
  o.diamonds = round.diamonds();
  o.energy = std::strtod(eng::StateDump::shown(round.energy()).c_str(), nullptr);
  return o;
}

// Leaves the variant null and the switches and rules at their defaults, so show builds the story
// panels itself.
std::unique_ptr<eng::SceneModule> makeLevel(eng::Scene& scene, App& app, const Profile& profile) {
  return std::make_unique<Level>(scene, app, profile);
}

}  // namespace game::battle
