#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display.h"
#include "round_outcome.h"
#include "state_dump.h"
#include "timers.h"
#include "tweens.h"

namespace eng {

class Engine;
class Scene;

enum class Phase { Will, Did };
enum class Effect { None, Fade };

inline constexpr Ms kFadeTime = 500;
// How long after a scene is fully shown a back press is still dropped.
inline constexpr Ms kBackKeySettleTime = 300;

// What a scene module answers. A module object is made when the scene is
// first asked for (and again after a purge), so its constructor is the
// module-load work; create, show, hide and destroy follow.
class SceneModule {
public:
  virtual ~SceneModule() = default;
  virtual void create() {}
  virtual void show(Phase) {}
  virtual void hide(Phase) {}
  virtual void destroy() {}
  // The screen changed shape; objects placed from its edges have already
  // moved with them (their edgeX and edgeY).
  virtual void resized() {}
  // The values the headless driver's dump shows for this scene.
  virtual void publish(StateDump&) const {}
  // How its round stands, for a scene that plays rounds; asked when the
  // scene is about to hide and when a run or a replay ends with it current.
  virtual std::optional<RoundOutcome> outcome() const { return std::nullopt; }
};

using SceneFactory = std::function<std::unique_ptr<SceneModule>(Scene&)>;

// A scene as its module sees it: its name, its own layer, and timers,
// tweens and display objects that belong to it.
class Scene {
public:
  Scene(Engine& engine, std::string name, OwnerId id);

  Engine& engine() { return engine_; }
  const std::string& name() const { return name_; }
  OwnerId id() const { return id_; }
  DisplayObject& view() { return *view_; }  // the scene's own layer, beneath everything

  TimerId after(Ms delay, std::function<void()> fn);
  TimerId every(Ms period, std::function<void()> fn);
  TweenId tween(const Obj& target, TweenTo to);

  Obj group(DisplayObject* parent = nullptr);
  Obj image(const std::string& file, std::optional<Size> size = {}, DisplayObject* parent = nullptr);
  Obj text(const std::string& text, const std::string& font, double size, Color color, DisplayObject* parent = nullptr);
  Obj sprite(const SpriteSheet& sheet, std::vector<SpriteSequence> sequences, DisplayObject* parent = nullptr);
  Obj button(const std::string& normal, const std::string& pressed, Size size, std::function<void()> onRelease,
             DisplayObject* parent = nullptr);
  Obj rect(Size size, Color fill, DisplayObject* parent = nullptr);

  // Ends every timer and tween this scene started; none of their callbacks runs afterwards.
  void endTimersAndTweens();

private:
  Engine& engine_;
  std::string name_;
  OwnerId id_;
  Obj view_;
};

// The scene manager: scenes by name, changes with no effect or a 500 ms fade,
// and the purge of hidden scenes.
//
// A change without effect runs at once: hide(will) of the old scene, create
// of the new one if it has none yet, show(will), hide(did) of the old one,
// show(did). A fade darkens the screen for 250 ms, makes the same change and
// brightens it again for 250 ms; touches are ignored meanwhile (the ones held
// are cancelled), and show(did) comes at the end. A hidden scene's timers,
// tweens and sounds end with its hide. A back press is dropped during a fade
// and for kBackKeySettleTime after any show(did).
class Scenes {
public:
  explicit Scenes(Engine& engine) : engine_(engine) {}
  ~Scenes();

  void add(const std::string& name, SceneFactory factory);
  bool has(const std::string& name) const { return entries_.count(name) > 0; }
  void go(const std::string& name, Effect effect = Effect::None);
  // Destroys every scene that is neither current nor being changed to.
  void purgeHidden();
  // Tells every created scene that the screen changed shape.
  void resized();

  const std::string& current() const { return current_; }
  // Told of each scene just before its hide(will), with its module, and of
  // the current one as the scenes end with the run.
  std::function<void(const Scene&, const SceneModule&)> onHiding;
  // A scene tells that its round has just been decided (won or lost); the
  // watcher asks its outcome then.
  void decided(const Scene& scene);
  std::function<void(const Scene&, const SceneModule&)> onDecided;
  SceneModule* module(const std::string& name);
  Scene* scene(const std::string& name);
  bool transitioning() const { return fading_; }
  double fadeAlpha() const;  // of the black veil over everything, 0..1

  // Frees modules destroyed by a purge once no callback of theirs can run.
  void collect() {
    graveyard_.clear();
    graveyardScenes_.clear();
  }

private:
  struct Entry {
    SceneFactory factory;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<SceneModule> module;
    bool created = false;
  };
  Entry& load(const std::string& name);
  void change(const std::string& to);
  void unload(Entry& e);
  void settleBackKey();
  void hideWill(Entry& e);

  Engine& engine_;
  std::map<std::string, Entry> entries_;
  std::string current_;
  std::string changingTo_;
  std::string leaving_;        // between its hide(will) and hide(did) of a change
  bool purgeLeaving_ = false;  // a purge asked for meanwhile destroys it after hide(did)
  OwnerId nextId_ = 1;
  bool changing_ = false;
  bool fading_ = false;
  Ms fadeStart_ = 0;
  std::vector<std::pair<std::string, Effect>> queued_;
  std::vector<std::unique_ptr<SceneModule>> graveyard_;
  std::vector<std::unique_ptr<Scene>> graveyardScenes_;
};

}  // namespace eng
