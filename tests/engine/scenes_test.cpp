/*
 * Drives the engine's scene manager from one scene to another and compares a time-stamped log with
 * the expected order of steps. Each scene's module is a probe that writes a line at every step and
 * then runs a hook keyed by scene and step, so a test can ask for a change, a purge, timers or
 * sounds from inside a callback. Tests set their hooks before the first change that needs them,
 * then move time on frame by frame. Frames fall about 33 ms apart, at 33, 66, 100 and so on, so
 * something due between two frames is logged at the later one.
 */
#include <map>
#include <memory>

#include "engine_fixture.h"

namespace enginetest {
namespace {

using Strings = std::vector<std::string>;

class Scenes : public EngineTest {
protected:
  // A scene that notes each of its steps and runs the hook set for it.
  struct Probe : eng::SceneModule {
    // Construction itself counts as the load step, so a "load" line in the log means that the
    // factory built a new module. A return to a scene that is still loaded shows no such line.
    Probe(Scenes& t, eng::Scene& scene) : t(t), scene(scene) { step("load"); }
    void create() override { step("create"); }
    void show(eng::Phase p) override { step(p == eng::Phase::Will ? "show will" : "show did"); }
    void hide(eng::Phase p) override { step(p == eng::Phase::Will ? "hide will" : "hide did"); }
    void destroy() override { step("destroy"); }
    // The line is logged before the hook runs, so whatever the hook causes at once comes after it
    // in the log. The hook's key has no time in it, so the hook runs again whenever the scene
    // repeats that step.
    void step(const std::string& what) {
      t.note(scene.name() + " " + what);
      if (auto it = t.hooks.find(scene.name() + " " + what); it != t.hooks.end()) it->second(*this);
      // A hook may purge its own scene. If that freed the module while its callback was still
      // running, this line would write to freed memory, so the destruction has to wait until the
      // step has returned.
      steps.push_back(what);  // touches the module after its hook ran
    }
    Scenes& t;
    eng::Scene& scene;
    Strings steps;
  };

  void SetUp() override {
    for (const char* name : {"A", "B", "C"}) {
      engine.scenes.add(name, [this](eng::Scene& s) { return std::make_unique<Probe>(*this, s); });
    }
  }
  std::map<std::string, std::function<void(Probe&)>> hooks;
  // Matching the end of a line ignores the time stamp. A bare "destroy" counts that step for all
  // the scenes, while "A destroy" counts it for one.
  int count(const std::string& suffix) const {
    return int(std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.ends_with(suffix); }));
  }
};

// With no effect, the old scene's "hide did" still comes after the new scene's "show will", so
// both are loaded for a moment. All the steps carry the time of the call, as no frame is needed
// between them.
TEST_F(Scenes, ChangeWithoutEffectRunsEveryStepAtOnce) {
  EXPECT_EQ(engine.scenes.module("A"), nullptr) << "nothing loads before it is asked for";
  engine.scenes.go("A");
  engine.runUntil(100);
  engine.scenes.go("B");
  EXPECT_EQ(engine.scenes.current(), "B");
  EXPECT_EQ(log, (Strings{"0 A load", "0 A create", "0 A show will", "0 A show did", "100 A hide will", "100 B load",
                          "100 B create", "100 B show will", "100 A hide did", "100 B show did"}));
  log.clear();
  engine.scenes.go("A");  // still loaded: no load and no create
  EXPECT_EQ(log, (Strings{"100 B hide will", "100 A show will", "100 B hide did", "100 A show did"}));
}

// The touch at 200 ms falls inside the fade and must not reach the pad; the one at 700 ms must,
// which leaves a count of 1. B loads only at 366, 266 ms into the fade, and is fully shown at 600.
TEST_F(Scenes, FadeChangesHalfwayAndIgnoresTouchesMeanwhile) {
  int touches = 0;
  auto pad = engine.display.newRect(0, {480, 320}, {});
  pad->x = 240;
  pad->y = 160;
  pad->onTouch = [&](const eng::TouchEvent&) { return ++touches, true; };
  engine.scenes.go("A");
  engine.runUntil(100);
  engine.scenes.go("B", eng::Effect::Fade);
  engine.runUntil(200);
  EXPECT_TRUE(engine.scenes.transitioning());
  EXPECT_GT(engine.scenes.fadeAlpha(), 0);
  engine.input.touch(eng::TouchPhase::Began, 0, 240, 160);
  engine.runUntil(700);
  EXPECT_FALSE(engine.scenes.transitioning());
  EXPECT_EQ(engine.scenes.fadeAlpha(), 0);
  // A new touch id is used because touch 0 never ended.
  engine.input.touch(eng::TouchPhase::Began, 1, 240, 160);
  EXPECT_EQ(touches, 1);
  EXPECT_EQ(log, (Strings{"0 A load", "0 A create", "0 A show will", "0 A show did", "100 A hide will", "366 B load",
                          "366 B create", "366 B show will", "366 A hide did", "600 B show did"}));
}

// The change to C waits until B has had its "show did", then runs inside the same outer call. That
// is why the current scene is already C when the call for B returns, with no frame in between.
TEST_F(Scenes, ChangeAskedForDuringAChangeFollowsIt) {
  hooks["B create"] = [this](Probe&) { engine.scenes.go("C"); };
  engine.scenes.go("A");
  engine.scenes.go("B");
  EXPECT_EQ(engine.scenes.current(), "C");
  // Skips the four steps of A's own arrival.
  const Strings tail(log.begin() + 4, log.end());
  EXPECT_EQ(tail,
            (Strings{"0 A hide will", "0 B load", "0 B create", "0 B show will", "0 A hide did", "0 B show did",
                     "0 B hide will", "0 C load", "0 C create", "0 C show will", "0 B hide did", "0 C show did"}));
}

// Runs the same checks for a change without effect and for a fade, since the moment at which the
// old scene hides differs between the two.
class HiddenSceneEnds : public Scenes, public ::testing::WithParamInterface<eng::Effect> {};

TEST_P(HiddenSceneEnds, ItsTimersAndTweensWithItsHide) {
  eng::Obj box;
  // The tween covers 1000 units in 1000 ms, so the box's x equals the time of the last frame that
  // moved it. The timer that changes the scene is created before the other one due at 300 ms, and
  // so fires first.
  hooks["A create"] = [&](Probe& p) {
    box = p.scene.rect({10, 10}, {});
    p.scene.every(100, [&] { note("tick"); });
    p.scene.after(300, [&] { engine.scenes.go("B", GetParam()); });
    p.scene.after(300, [&] { note("due with the change"); });
    p.scene.after(2000, [&] { note("late"); });
    p.scene.tween(box, {.time = 1000, .x = 1000, .onComplete = [&] { note("tween done"); }});
  };
  engine.scenes.go("A");
  engine.runUntil(3000);
  const Strings none;
  Strings ticks;
  std::copy_if(log.begin(), log.end(), std::back_inserter(ticks), [](auto& l) { return l.ends_with("tick"); });
  if (GetParam() == eng::Effect::None) {
    EXPECT_EQ(ticks, (Strings{"100 tick", "200 tick", "300 tick"}));
    EXPECT_EQ(count("due with the change"), 0);
    // The change at 300 ms ends the tween before that frame can advance it, so x stays where the
    // frame at 266 left it.
    EXPECT_DOUBLE_EQ(box->x, 266) << "timers fire before tweens advance";
  } else {
    // Under a fade the scene hides halfway, at 566 ms.
    EXPECT_EQ(ticks, (Strings{"100 tick", "200 tick", "300 tick", "400 tick", "500 tick"}));
    // At 300 ms the fade has only begun and A is not hidden yet, so its second timer still fires.
    // The hide at 566 then comes before that frame's tween step, which leaves x at 533.
    EXPECT_EQ(count("due with the change"), 1);
    EXPECT_DOUBLE_EQ(box->x, 533);
  }
  EXPECT_EQ(count("late") + count("tween done"), 0);
  EXPECT_EQ(engine.timers.liveCount(), 0u);
  EXPECT_EQ(engine.tweens.liveCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Effects, HiddenSceneEnds, ::testing::Values(eng::Effect::None, eng::Effect::Fade),
                         [](const auto& info) { return info.param == eng::Effect::None ? "None" : "Fade"; });

// Whatever a scene started sounds no longer once it is hidden, looping or
// not; what the next scene plays goes on.
TEST_P(HiddenSceneEnds, ItsSoundsWithItsHide) {
  eng::Audio& audio = *engine.audio;
  const eng::SoundId music = audio.load("music", "music.ogg"), roar = audio.load("roar", "roar.wav");
  hooks["A create"] = [&](Probe& p) {
    audio.play(music, true);                                           // channel 1
    // Sounds started from a scene's timers, and not just from its create step, must also count as
    // that scene's.
    p.scene.after(100, [&] { audio.play(roar, false); });              // 2
    p.scene.after(150, [&] { audio.stop(audio.play(roar, false)); });  // 3, stopped by A itself
    p.scene.after(200, [&] { engine.scenes.go("B", GetParam()); });
  };
  hooks["B create"] = [&](Probe&) { audio.play(music, true); };  // 4
  engine.scenes.go("A");
  engine.runUntil(2000);
  Strings sounds;
  for (const std::string& line : engine.events.lines()) {
    if (line.find(" sound ") != std::string::npos || line.find(" hush") != std::string::npos) sounds.push_back(line);
  }
  const std::string hidden = GetParam() == eng::Effect::None ? "200" : "466";
  // B's music starts before A's sounds are hushed, because create comes before the old scene's
  // "hide did". The hush therefore has to name A's channels 1 and 2 and leave channel 4 playing.
  // Channel 3 is missing from it because A had already stopped it.
  EXPECT_EQ(sounds, (Strings{"0 sound play music loop 1", "100 sound play roar once 2", "166 sound play roar once 3",
                             "166 sound stop 3", hidden + " sound play music loop 4", hidden + " hush 1 2"}));
}

// A back press during a change, or in the first 300 ms of the new scene, is
// dropped whole: no listener hears it and the desktop does not end the game.
struct BackPress {
  eng::Effect effect;
  eng::Ms at;  // the change starts at 100 ms; B is fully shown at 100 (none) or 600 (fade)
  bool heard;
};

class BackKeyAroundAChange : public Scenes, public ::testing::WithParamInterface<BackPress> {};

// A press and its lift share one fate. With a fade and a press at 866, the lift comes a frame
// later at 900, when a new press would be heard, yet it is dropped too. A press at 900 is 300 ms
// after B was fully shown, so both halves are heard.
TEST_P(BackKeyAroundAChange, IsDroppedUntilTheNewSceneHasSettled) {
  int heard = 0;
  engine.input.addKeyListener([&](const eng::KeyEvent& e) { return e.name == "back" && ++heard; });
  engine.scenes.go("A");
  engine.runUntil(100);
  engine.scenes.go("B", GetParam().effect);
  engine.runUntil(GetParam().at);
  ASSERT_EQ(now(), GetParam().at) << "a frame's time";
  // The result is true even for a dropped press: the key counts as handled, which keeps it from
  // ending the game.
  EXPECT_TRUE(engine.input.key("back", eng::KeyPhase::Down));
  engine.frame();
  engine.input.key("back", eng::KeyPhase::Up);
  EXPECT_EQ(heard, GetParam().heard ? 2 : 0) << "the down and the up of one press go together";
  EXPECT_FALSE(engine.system.exitRequested());
}

INSTANTIATE_TEST_SUITE_P(
    Times, BackKeyAroundAChange,
    ::testing::Values(BackPress{eng::Effect::Fade, 133, false}, BackPress{eng::Effect::Fade, 566, false},
                      BackPress{eng::Effect::Fade, 866, false}, BackPress{eng::Effect::Fade, 900, true},
                      BackPress{eng::Effect::None, 366, false}, BackPress{eng::Effect::None, 400, true}));

TEST_F(Scenes, PurgeDestroysHiddenScenesAndTheNextVisitLoadsAgain) {
  // Held outside the scene so that the object can still be asked about its removal after the
  // purge.
  eng::Obj mark;
  hooks["A create"] = [&](Probe& p) { mark = p.scene.rect({10, 10}, {}); };
  engine.scenes.go("A");
  engine.scenes.purgeHidden();
  EXPECT_EQ(count("destroy"), 0) << "the current scene stays";
  engine.scenes.go("B");
  engine.scenes.purgeHidden();
  EXPECT_EQ(count("A destroy"), 1);
  EXPECT_EQ(count("B destroy"), 0);
  EXPECT_TRUE(mark->removed());
  EXPECT_EQ(engine.scenes.module("A"), nullptr);
  engine.scenes.purgeHidden();
  EXPECT_EQ(count("A destroy"), 1) << "a destroyed scene is not destroyed twice";
  log.clear();
  engine.scenes.go("A");
  EXPECT_EQ(log, (Strings{"0 B hide will", "0 A load", "0 A create", "0 A show will", "0 B hide did", "0 A show did"}));
}

// When the purge is asked for, A is on its way out but has not had its "hide did". Its destruction
// is put off until just after that step, and still comes before B's "show did".
TEST_F(Scenes, PurgeFromTheNewScenesCreateLetsTheOldOneHideFirst) {
  hooks["B create"] = [this](Probe&) { engine.scenes.purgeHidden(); };
  engine.scenes.go("A");
  engine.scenes.go("B");
  EXPECT_EQ(count("B destroy"), 0) << "never the scene being changed to";
  EXPECT_EQ(log, (Strings{"0 A load", "0 A create", "0 A show will", "0 A show did", "0 A hide will", "0 B load",
                          "0 B create", "0 B show will", "0 A hide did", "0 A destroy", "0 B show did"}));
}

// B is loaded and hidden while the fade towards it runs, which makes it look like something to
// purge. The create count of 1 shows that it was kept and not loaded afresh.
TEST_F(Scenes, PurgeDuringAFadeKeepsTheSceneBeingChangedTo) {
  engine.scenes.go("B");
  engine.scenes.go("A");  // B is hidden but still loaded
  engine.scenes.go("B", eng::Effect::Fade);
  engine.timers.after(0, 100, [this] { engine.scenes.purgeHidden(); });
  engine.runUntil(1000);
  EXPECT_EQ(engine.scenes.current(), "B");
  EXPECT_EQ(count("B destroy"), 0);
  EXPECT_EQ(count("B create"), 1);
  EXPECT_EQ(count("A destroy"), 0) << "A was still current when the purge ran";
}

TEST_F(Scenes, PurgeFromInsideTheDestroyedScenesOwnCallbacks) {
  // The scene being left purges itself as it hides, and again from a later step.
  hooks["A hide did"] = [this](Probe& p) {
    engine.scenes.purgeHidden();
    p.steps.push_back("still here");
  };
  // Asking for a purge from within the destroy step must not destroy A a second time.
  hooks["A destroy"] = [this](Probe&) { engine.scenes.purgeHidden(); };
  hooks["B show did"] = [this](Probe& p) {
    // This timer belongs to B, and its callback leaves B while it is still running. The purge
    // comes before the change, when B is still current, so B survives it.
    p.scene.after(0, [this] {
      engine.scenes.purgeHidden();
      engine.scenes.go("A");
    });
  };
  engine.scenes.go("A");
  engine.scenes.go("B");
  EXPECT_EQ(count("A destroy"), 1);
  engine.runUntil(100);
  EXPECT_EQ(engine.scenes.current(), "A");
  EXPECT_EQ(count("A load"), 2);
  EXPECT_EQ(count("B destroy"), 0);
}

}  // namespace
}  // namespace enginetest
