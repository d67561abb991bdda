#pragma once
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/boot.h"
#include "engine/engine.h"
#include "engine/launch.h"

// A seeded random player: taps anywhere and on the real buttons, drags,
// several fingers at once, bursts, long holds, the back key, suspends, new
// screen shapes, in every scene, over the real game and its art. What it
// finds is what the sanitizer build reports, and scenes that are not the
// game's. Each lane plays TG_RANDOM_PLAY_MINUTES simulated minutes (5 unless
// set) on a seed of its own that changes every run (TG_RANDOM_PLAY_SEED fixes
// it to replay one); the seed is printed first so a failure can be replayed.
namespace randomplay {

namespace fs = std::filesystem;

inline const char* const kScenes[] = {"",        "menu",        "Tour",           "level1",         "level2",
                                      "credits", "LeaderBoard", "LoadingPageOne", "LoadingPageTwo", "MenuPerge"};
inline const std::pair<int, int> kScreens[] = {{960, 640},   {1136, 640}, {1024, 768},
                                               {2400, 1080}, {320, 200},  {4000, 600}};

inline long long envNumber(const char* name, long long otherwise) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoll(v) : otherwise;
}

// One touch the player will deliver at a frame to come.
struct Planned {
  eng::Ms at;
  eng::TouchPhase phase;
  int id;
  double x, y;
};

class RandomPlayer {
public:
  // `assetDir` holds the game's art; `folder` is the documents folder. Each
  // life of the game lasts up to `longestLife` unless the player ends it.
  RandomPlayer(unsigned seed, fs::path folder, std::string assetDir, eng::Ms longestLife = 240000)
      : random_(seed), folder_(std::move(folder)), assetDir_(std::move(assetDir)), longestLife_(longestLife) {}

  // Plays `ms` of simulated time, starting the game again each time it ends;
  // `each` is called after every frame with the time played so far.
  void play(eng::Ms ms, const std::function<void(eng::Ms)>& each = {}) {
    eng::Ms played = 0;
    while (played < ms && problem.empty()) {
      start();
      const eng::Ms life = std::min<eng::Ms>(ms - played, pick(std::min<eng::Ms>(20000, longestLife_), longestLife_));
      while (engine_->clock.now() < life && !engine_->system.exitRequested()) {
        engine_->frame([this] { act(); });
        const std::string& scene = engine_->scenes.current();
        if (!scene.empty() && !known(scene)) {
          problem = "a scene that is not the game's: " + scene;
          return;
        }
        visited.insert(scene);
        if (each) each(played + engine_->clock.now());
      }
      // The driver's dump of whatever is on screen must hold together too.
      if (eng::dumpJson(*engine_).empty()) problem = "an empty dump";
      played += engine_->clock.now();
    }
  }

  std::set<std::string> visited;  // the scenes the player saw
  std::string problem;            // what went wrong, when something did

private:
  static bool known(const std::string& scene) {
    for (const char* s : kScenes) {
      if (scene == s) return true;
    }
    return false;
  }
  long long pick(long long lo, long long hi) { return std::uniform_int_distribution<long long>(lo, hi)(random_); }
  bool chance(double p) { return std::bernoulli_distribution(p)(random_); }

  void start() {
    planned_.clear();
    fingers_.clear();
    engine_.reset();
    const auto [w, h] = kScreens[pick(0, std::size(kScreens) - 1)];
    eng::Engine::Options eo;
    eo.assetDir = assetDir_;
    eo.silent = true;
    eo.pixelWidth = w;
    eo.pixelHeight = h;
    eo.keepEvents = false;
    engine_ = std::make_unique<eng::Engine>(eo);
    engine_->wallClock.makeVirtual(pick(0, eng::kLatestWallclock));
    engine_->system.setDocumentsFolder(folder_.string());
    eng::LaunchOptions options;
    options.startScene = kScenes[pick(0, std::size(kScenes) - 1)];
    game::boot(*engine_, options);
    engine_->system.dispatch(eng::SystemEvent::ApplicationStart);
  }

  // Where a touch lands: anywhere on the screen and a little beyond, or on
  // something of the scene that takes touches.
  eng::Point somewhere() {
    const eng::StageFrame& f = engine_->stage;
    if (chance(0.6)) {
      std::vector<eng::Point> targets;
      for (eng::DisplayObject* o : engine_->display.frontToBack()) {
        if ((o->onTouch || o->kind == eng::ObjectKind::Button) && eng::Display::visible(*o)) {
          const eng::Transform t = eng::Display::worldTransform(*o);
          targets.push_back({t.tx, t.ty});
        }
      }
      if (!targets.empty()) return targets[pick(0, static_cast<long long>(targets.size()) - 1)];
    }
    const auto span = [this](double lo, double hi) {
      return double(pick(static_cast<long long>(lo) - 20, static_cast<long long>(hi) + 20));
    };
    return {span(f.L, f.R), span(f.T, f.B)};
  }

  int freeFinger() {
    for (int id = 0; id < 6; ++id) {
      if (!fingers_.count(id)) return id;
    }
    return -1;
  }

  // Plans a gesture from now: a tap, a drag or a long hold.
  void gesture(eng::Ms now) {
    const int id = freeFinger();
    if (id < 0) return;
    fingers_.insert(id);
    eng::Point p = somewhere();
    planned_.push_back({now, eng::TouchPhase::Began, id, p.x, p.y});
    const int kind = int(pick(0, 9));
    eng::Ms t = now;
    if (kind < 5) {  // a tap
      t += pick(0, 300);
    } else if (kind < 9) {  // a drag, fast or slow
      for (long long steps = pick(1, 60); steps > 0; --steps) {
        t += pick(0, 100);
        p.x += double(pick(-40, 40));
        p.y += double(pick(-20, 20));
        planned_.push_back({t, eng::TouchPhase::Moved, id, p.x, p.y});
      }
    } else {  // a long hold
      t += pick(3000, 30000);
    }
    planned_.push_back({t, chance(0.1) ? eng::TouchPhase::Cancelled : eng::TouchPhase::Ended, id, p.x, p.y});
  }

  void act() {
    eng::Engine& e = *engine_;
    const eng::Ms now = e.clock.now();
    if (chance(0.08)) gesture(now);
    if (chance(0.003)) {  // a burst of fingers at once
      for (long long n = pick(2, 6); n > 0; --n) gesture(now);
    }
    if (chance(0.004)) {
      e.input.key("back", eng::KeyPhase::Down);
      e.input.key("back", eng::KeyPhase::Up);
    }
    if (chance(0.001)) e.input.key(chance(0.5) ? "space" : "p", chance(0.5) ? eng::KeyPhase::Down : eng::KeyPhase::Up);
    if (chance(0.001)) {
      e.system.dispatch(eng::SystemEvent::ApplicationSuspend);
      e.system.dispatch(eng::SystemEvent::ApplicationResume);
    }
    if (chance(0.0005)) {
      const auto [w, h] = kScreens[pick(0, std::size(kScreens) - 1)];
      e.resize(w, h);
    }
    // Deliver what is due, in plan order; the rest waits.
    std::vector<Planned> later;
    for (const Planned& p : planned_) {
      if (p.at > now) {
        later.push_back(p);
        continue;
      }
      e.input.touch(p.phase, p.id, p.x, p.y);
      if (p.phase == eng::TouchPhase::Ended || p.phase == eng::TouchPhase::Cancelled) fingers_.erase(p.id);
    }
    planned_ = std::move(later);
  }

  std::mt19937_64 random_;
  fs::path folder_;
  std::string assetDir_;
  eng::Ms longestLife_;
  std::unique_ptr<eng::Engine> engine_;
  std::vector<Planned> planned_;
  std::set<int> fingers_;
};

}  // namespace randomplay
