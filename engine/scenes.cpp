/*
 * Keeps one scene current and moves between scenes, each made on first use by its registered
 * factory. go() either calls change() at once or spreads it over two timers, one at mid-fade and
 * one at the end; requests made meanwhile wait in queued_. What a scene starts carries its owner
 * id, so hiding it can end its timers, tweens and sounds, and unloading it also removes its
 * display objects. Unloaded modules stay in a graveyard until collect() frees them.
 */
#include "scenes.h"

#include <algorithm>
#include <utility>

#include "engine.h"
#include "log.h"

namespace eng {

// ---- Scene ----

Scene::Scene(Engine& engine, std::string name, OwnerId id) : engine_(engine), name_(std::move(name)), id_(id) {
  view_ = engine_.display.newGroup(id_, &engine_.display.layers());
}

TimerId Scene::after(Ms delay, std::function<void()> fn) { return engine_.timers.after(id_, delay, std::move(fn)); }
TimerId Scene::every(Ms period, std::function<void()> fn) { return engine_.timers.every(id_, period, std::move(fn)); }
TweenId Scene::tween(const Obj& target, TweenTo to) { return engine_.tweens.to(id_, target, std::move(to)); }

Obj Scene::group(DisplayObject* parent) { return engine_.display.newGroup(id_, parent); }
Obj Scene::image(const std::string& file, std::optional<Size> size, DisplayObject* parent) {
  return engine_.display.newImage(id_, file, size, parent);
}
Obj Scene::text(const std::string& text, const std::string& font, double size, Color color, DisplayObject* parent) {
  return engine_.display.newText(id_, text, font, size, color, true, parent);
}
Obj Scene::sprite(const SpriteSheet& sheet, std::vector<SpriteSequence> sequences, DisplayObject* parent) {
  return engine_.display.newSprite(id_, sheet, std::move(sequences), parent);
}
Obj Scene::button(const std::string& normal, const std::string& pressed, Size size, std::function<void()> onRelease,
                  DisplayObject* parent) {
  return engine_.display.newButton(id_, normal, pressed, size, std::move(onRelease), parent);
}
Obj Scene::rect(Size size, Color fill, DisplayObject* parent) {
  return engine_.display.newRect(id_, size, fill, parent);
}

void Scene::endTimersAndTweens() {
  engine_.timers.cancelOwner(id_);
  engine_.tweens.cancelOwner(id_);
}

// ---- Scenes ----

Scenes::~Scenes() {
  // The current scene ends with the run: the last chance to ask it anything.
  if (auto it = entries_.find(current_); onHiding && it != entries_.end() && it->second.scene && it->second.module) {
    onHiding(*it->second.scene, *it->second.module);
  }
  // The display and timers outlive nothing here; just drop the modules.
  for (auto& [name, e] : entries_) e.module.reset();
}

// Adding a name again replaces only the factory: a module already loaded stays until a purge
// unloads it.
void Scenes::add(const std::string& name, SceneFactory factory) { entries_[name].factory = std::move(factory); }

SceneModule* Scenes::module(const std::string& name) {
  auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : it->second.module.get();
}

Scene* Scenes::scene(const std::string& name) {
  auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : it->second.scene.get();
}

Scenes::Entry& Scenes::load(const std::string& name) {
  Entry& e = entries_.at(name);
  if (!e.module) {
    // The Scene comes first because the factory takes a reference to it. A scene loaded again
    // after a purge gets a fresh id, so nothing left under the old id is mixed with it.
    e.scene = std::make_unique<Scene>(engine_, name, nextId_++);
    e.created = false;
    e.module = e.factory(*e.scene);
  }
  return e;
}

void Scenes::go(const std::string& name, Effect effect) {
  if (!entries_.count(name)) {
    log("no such scene: " + name);
    return;
  }
  // A scene may call go() from its own create, show or hide; waiting here keeps one change from
  // starting inside another.
  if (changing_ || fading_) {
    queued_.emplace_back(name, effect);
    return;
  }
  if (effect == Effect::None) {
    change(name);
  } else {
    fading_ = true;
    fadeStart_ = engine_.clock.now();
    changingTo_ = name;  // a purge during the fade keeps it
    engine_.input.setBlocked(true);
    engine_.input.cancelHeldTouches();
    engine_.input.holdBackKey(true);
    if (Entry* old = entries_.count(current_) ? &entries_.at(current_) : nullptr; old && old->module) {
      hideWill(*old);
    }
    // Owner 0 belongs to no scene, as their ids start at 1, so ending the old scene's timers in
    // change() cannot cancel the fade itself.
    engine_.timers.after(0, kFadeTime / 2, [this, name] { change(name); });
    engine_.timers.after(0, kFadeTime, [this] {
      fading_ = false;
      engine_.input.setBlocked(false);
      settleBackKey();
      if (Entry* now = entries_.count(current_) ? &entries_.at(current_) : nullptr; now && now->module) {
        now->module->show(Phase::Did);
        if (engine_.onSceneEntered) engine_.onSceneEntered();
      }
      // The queue is emptied before it is walked because go() may add to it: of two queued fades,
      // the first starts and the second goes back to wait for its end.
      auto queued = std::exchange(queued_, {});
      for (auto& [n, fx] : queued) go(n, fx);
    });
  }
  if (!fading_) {
    auto queued = std::exchange(queued_, {});
    for (auto& [n, fx] : queued) go(n, fx);
  }
}

void Scenes::decided(const Scene& scene) {
  auto it = entries_.find(scene.name());
  if (onDecided && it != entries_.end() && it->second.module) onDecided(scene, *it->second.module);
}

void Scenes::hideWill(Entry& e) {
  if (onHiding && e.scene) onHiding(*e.scene, *e.module);
  e.module->hide(Phase::Will);
}

// The change itself. Under a fade, hide(will) came at the start of the fade
// and show(did) comes at its end.
void Scenes::change(const std::string& to) {
  changing_ = true;
  changingTo_ = to;
  const std::string from = current_;
  // Loading the next scene does not move this entry, as std::map keeps its nodes in place, so the
  // pointer holds through the change.
  Entry* old = from.empty() ? nullptr : &entries_.at(from);
  if (old && !old->module) old = nullptr;
  if (old && !fading_) hideWill(*old);
  if (old) leaving_ = from;

  Entry& next = load(to);
  current_ = to;
  // The owner is switched before create() and show(will) of the new scene, and well before
  // stopOwner() ends the old one's sounds.
  engine_.audio->setOwner(next.scene->id());
  engine_.events.add("scene " + to);
  if (!next.created) {
    // Marked before the call, so that a resized() coming from inside create() already reaches this
    // scene.
    next.created = true;
    next.module->create();
  }
  if (next.module) next.module->show(Phase::Will);
  if (old && old->module) {
    old->module->hide(Phase::Did);
    if (old->scene) {
      // Comes after hide(did), so timers and tweens the old scene starts while hiding end as well.
      old->scene->endTimersAndTweens();
      engine_.audio->stopOwner(old->scene->id());
    }
  }
  leaving_.clear();
  if (std::exchange(purgeLeaving_, false) && old && old->module) unload(*old);
  changingTo_.clear();
  changing_ = false;
  if (!fading_) settleBackKey();
  if (!fading_ && next.module) next.module->show(Phase::Did);
  // Under a fade this runs at the darkest point, and the end-of-fade timer calls the hook again
  // after show(did).
  if (engine_.onSceneEntered) engine_.onSceneEntered();
}

void Scenes::resized() {
  for (auto& [name, e] : entries_) {
    if (e.module && e.created) e.module->resized();
  }
}

void Scenes::settleBackKey() {
  // The hold gives way to a timed one: settled at 2000 ms, back presses are dropped until 2300.
  engine_.input.holdBackKey(false);
  engine_.input.holdBackKeyUntil(engine_.clock.now() + kBackKeySettleTime);
}

void Scenes::purgeHidden() {
  for (auto& [name, e] : entries_) {
    // Skipping changingTo_ as well protects the scene a fade is heading for while current_ still
    // names the old one.
    if (name == current_ || name == changingTo_ || !e.module) continue;
    // The scene being left still has its hide(did) to run: it goes right after.
    if (name == leaving_) {
      purgeLeaving_ = true;
      continue;
    }
    // Only the entry's scene and module go; the entry and its factory stay, so the loop remains
    // valid and the scene can be made again later.
    unload(e);
  }
}

void Scenes::unload(Entry& e) {
  // Taken out of the entry first, so that a purge asked for by destroy
  // itself finds nothing left to destroy.
  std::unique_ptr<SceneModule> module = std::move(e.module);
  std::unique_ptr<Scene> scene = std::move(e.scene);
  // destroy() runs only for a scene that was created, and before its display objects are removed,
  // so it can still use them.
  if (std::exchange(e.created, false)) module->destroy();
  if (scene) {
    scene->endTimersAndTweens();
    engine_.display.removeOwner(scene->id());
    engine_.clock.forget(scene->id());
  }
  // A purge can run inside a callback of the scene it destroys: keep the
  // objects alive until the frame ends.
  graveyard_.push_back(std::move(module));
  graveyardScenes_.push_back(std::move(scene));
}

double Scenes::fadeAlpha() const {
  if (!fading_) return 0;
  // t runs from 0 to 2 over the fade, and the veil rises, then falls: 125 ms gives 0.5, 250 ms
  // gives 1, and 375 ms gives t = 1.5 and so 0.5 again. The clamp covers a clock already past the
  // end.
  const double t = double(engine_.clock.now() - fadeStart_) / (kFadeTime / 2.0);
  return std::clamp(t <= 1 ? t : 2 - t, 0.0, 1.0);
}

}  // namespace eng
