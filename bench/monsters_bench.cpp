// The heaviest frames of a long round: several hundred entries in each
// monster list, most of them removed or parked, a crowd standing on the far
// sides, new monsters walking off the ledges, and the three 50 ms loops
// walking every index. Beside the engine's frames, the same bodies stepped by
// bare Box2D; their ratio is what the engine and the monster routines cost on
// top of the physics.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <numeric>
#include <vector>

#include "battle/level.h"
#include "battle/monsters.h"
#include "engine/engine.h"
#include "long_round.h"
#include "scripted_players.h"

namespace {

using eng::Obj;
using game::battle::Level;
using game::battle::List;
constexpr double cx = Level::cx, cy = Level::cy;
constexpr double kScale = eng::Physics::kUnitsPerMetre;

using bench::LongRound;
using bench::QuietStdout;

// The level's bodies in a world of their own, built as the engine builds
// them and kept beside the engine's world from the round start, so that it
// has the same history of bodies made and removed. Before each step it puts
// every body where the engine's body is, moving as fast.
class BareWorld {
public:
  explicit BareWorld(LongRound& round)
      : round_(round), physics_(round.engine->physics), world_(b2Vec2(0, float(eng::Physics::kGravity))) {
    world_.SetAllowSleeping(false);
    world_.SetContinuousPhysics(false);  // as the engine's world
  }

  // Makes and removes bodies as the engine did, then follows its bodies.
  void follow() {
    std::erase_if(bodies_, [this](const auto& entry) {
      if (physics_.hasBody(*entry.first)) return false;
      world_.DestroyBody(entry.second);
      return true;
    });
    Level& lv = *round_.lv;
    round_.engine->display.forEachOwned(lv.scene.id(), [&](eng::DisplayObject& o) {
      if (physics_.hasBody(o) && !bodies_.count(&o)) add(o);
    });
    for (auto& [o, body] : bodies_) {
      if (physics_.isAside(*o)) setAside(body);
      if (body->IsEnabled() != physics_.searched(*o)) body->SetEnabled(physics_.searched(*o));
      const eng::Point v = physics_.velocity(*o);
      body->SetTransform(b2Vec2(float(o->x / kScale), float(o->y / kScale)), float(o->rotation * b2_pi / 180));
      body->SetLinearVelocity(b2Vec2(float(v.x / kScale), float(v.y / kScale)));
    }
  }
  void step() { world_.Step(1.0f / 30, 8, 3); }
  int bodies() const { return world_.GetBodyCount(); }

private:
  static constexpr std::uint16_t kMonsterBit = 0x2, kMonsterFeetBit = 0x4, kAsideBit = 0x8;

  // Bodies set aside pass through one another, as in the engine.
  static void setAside(b2Body* body) {
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
      b2Filter filter = f->GetFilterData();
      if (filter.categoryBits & kAsideBit) return;
      filter.categoryBits = kAsideBit;
      filter.maskBits &= std::uint16_t(~kAsideBit);
      f->SetFilterData(filter);
    }
  }

  void add(eng::DisplayObject& o) {
    const Level& lv = *round_.lv;
    const bool monster = !o.tag.empty() && std::isdigit(static_cast<unsigned char>(o.tag[0]));
    const bool bullet = &o == lv.rightBullet.get() || &o == lv.leftBullet.get();
    b2BodyDef bd;
    bd.type = monster ? b2_dynamicBody : bullet ? b2_kinematicBody : b2_staticBody;
    bd.position.Set(float(o.x / kScale), float(o.y / kScale));
    bd.fixedRotation = monster;
    bd.bullet = bullet;
    b2Body* body = world_.CreateBody(&bd);
    bodies_[&o] = body;
    b2PolygonShape box;
    box.SetAsBox(float(std::max(o.width * std::abs(o.xScale) / 2, 0.5) / kScale),
                 float(std::max(o.height * std::abs(o.yScale) / 2, 0.5) / kScale));
    b2FixtureDef fd;
    fd.shape = &box;
    fd.density = 1;
    fd.friction = monster || bullet ? 0 : 0.3f;
    fd.restitution = monster || bullet ? 0 : 0.001f;
    if (monster) fd.filter.categoryBits = kMonsterBit;
    body->CreateFixture(&fd);
    if (!monster) return;
    const b2Vec2 feet[] = {
        {10 / kScale, 0}, {10 / kScale, 10 / kScale}, {-10 / kScale, 10 / kScale}, {-10 / kScale, 0}};
    b2PolygonShape sensor;
    sensor.Set(feet, 4);
    b2FixtureDef sd;
    sd.shape = &sensor;
    sd.density = 1;
    sd.isSensor = true;
    // The engine makes no contact between a monster's feet and another
    // monster; Box2D's own filter bits do the same here.
    sd.filter.categoryBits = kMonsterFeetBit;
    sd.filter.maskBits = 0xffff & ~(kMonsterBit | kMonsterFeetBit | kAsideBit);
    body->CreateFixture(&sd);
  }

  LongRound& round_;
  eng::Physics& physics_;
  b2World world_;
  std::map<eng::DisplayObject*, b2Body*> bodies_;
};

using Clock = std::chrono::steady_clock;
double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct FrameTimes {
  double engine = 0, physics = 0, bare = 0;
};

// One frame of the engine in its own order (engine.h), with the bare world
// stepped from the same bodies just before the engine's physics step.
void frame(LongRound& round, BareWorld& bare, FrameTimes& t) {
  eng::Engine& e = *round.engine;
  const auto a = Clock::now();
  e.clock.advance();
  e.timers.fireDue();
  e.tweens.update();
  const auto b = Clock::now();
  bare.follow();
  const auto c = Clock::now();
  bare.step();
  const auto d = Clock::now();
  e.physics.step(1000.0 / eng::kFramesPerSecond);
  e.scenes.collect();
  const auto g = Clock::now();
  t.engine += seconds(b - a) + seconds(g - d);
  t.physics += seconds(g - d);
  t.bare += seconds(d - c);
  if (e.clock.frame() % 8 == 0) round.shoot();
}

// One iteration is two frames: every 50 ms loop runs exactly once in them.
void BM_LongRoundFrames(benchmark::State& state) {
  QuietStdout quiet;
  LongRound round;
  round.addChains();
  BareWorld bare(round);
  FrameTimes setup;
  while (round.engine->clock.now() < state.range(0)) frame(round, bare, setup);

  FrameTimes t;
  long long reports = 0;
  // Every contact handed to the game: each handler the round has is counted
  // on its way in (no body is made from here on, the round has ended).
  for (eng::DisplayObject* o : round.engine->display.frontToBack()) {
    if (!o->onCollision) continue;
    o->onCollision = [&reports, handler = o->onCollision](const eng::CollisionEvent& e) {
      ++reports;
      handler(e);
    };
  }
  for (auto _ : state) {
    const double before = t.engine;
    frame(round, bare, t);
    frame(round, bare, t);
    state.SetIterationTime((t.engine - before) / 2);
  }

  const Level& lv = *round.lv;
  int empty = 0, hidden = 0;
  for (const List<Obj>* list : {&lv.leftMonsters, &lv.rightMonsters}) {
    for (int i = 1; i <= list->size(); ++i) {
      const Obj& m = *list->find(i);
      if (!m) {
        ++empty;
      } else if (m->alpha == 0 || m->y > cy + 1200) {
        ++hidden;
      }
    }
  }
  const double frames = 2.0 * double(state.iterations());
  state.counters["leftEntries"] = lv.leftMonsterCount;
  state.counters["rightEntries"] = lv.rightMonsterCount;
  state.counters["empty"] = empty;
  state.counters["parkedOrFallen"] = hidden;
  state.counters["bodies"] = bare.bodies();
  state.counters["reports"] = double(reports) / frames;
  state.counters["bareStep_us"] = t.bare / frames * 1e6;
  state.counters["physicsStep_us"] = t.physics / frames * 1e6;
  state.counters["rest_us"] = (t.engine - t.physics) / frames * 1e6;
  state.counters["overhead"] = t.engine / t.bare;
}
// At 150 s the lists hold several hundred entries each; 40 s of play are measured.
BENCHMARK(BM_LongRoundFrames)->Arg(150000)->Iterations(600)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Plays until about `wanted` monsters stand on the stage, then stops
// spawning; returns how many stand.
int gatherCrowd(LongRound& round, BareWorld& bare, int wanted) {
  FrameTimes setup;
  return round.growCrowd(wanted, [&] { frame(round, bare, setup); });
}

void measureFrames(benchmark::State& state, LongRound& round, BareWorld& bare) {
  FrameTimes t;
  double bodies = 0;
  for (auto _ : state) {
    const double before = t.engine;
    frame(round, bare, t);
    bodies += double(round.engine->physics.bodyCount());
    state.SetIterationTime(t.engine - before);
  }
  const double frames = double(state.iterations());
  state.counters["bodies"] = bodies / frames;
  state.counters["bareStep_us"] = t.bare / frames * 1e6;
  state.counters["physicsStep_us"] = t.physics / frames * 1e6;
  state.counters["perBody_us"] = t.engine / bodies * 1e6;
  state.counters["overhead"] = t.physics / t.bare;
}

// A crowd from the real round: a spawner chain more on each side for every
// 10 monsters wanted, started 50 ms apart, until `monsters` monsters stand on
// the stage; then spawning stops and the frames that follow are measured,
// beside bare Box2D stepping the same bodies. "perBody_us" is the engine's
// frame over the bodies in the world; "overhead" its ratio to the bare step.
void BM_CrowdedRound(benchmark::State& state) {
  QuietStdout quiet;
  LongRound round;
  BareWorld bare(round);
  // on the stage when the measured frames begin
  state.counters["monsters"] = gatherCrowd(round, bare, int(state.range(0)));
  measureFrames(state, round, bare);
}
BENCHMARK(BM_CrowdedRound)
    ->Arg(150)
    ->Arg(300)
    ->Arg(600)
    ->Arg(1000)
    ->Iterations(150)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The same crowd parked in one frame, as the round's end parks every
// monster at one place beside the stage: the second after it, while they
// fall through one another toward the cleanup.
void BM_ParkedCrowd(benchmark::State& state) {
  QuietStdout quiet;
  LongRound round;
  BareWorld bare(round);
  state.counters["monsters"] = gatherCrowd(round, bare, int(state.range(0)));
  game::battle::parkAllMonsters(*round.lv);
  measureFrames(state, round, bare);
}
BENCHMARK(BM_ParkedCrowd)->Arg(150)->Arg(300)->Iterations(30)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The three 50 ms loops alone over the same lists.
void BM_MonsterLoopPasses(benchmark::State& state) {
  QuietStdout quiet;
  LongRound round;
  round.addChains();
  round.play(state.range(0));
  Level& lv = *round.lv;
  lv.spawning = false;
  for (auto _ : state) {
    game::battle::monsterCrossing(lv);
    game::battle::fallenCleanupLeft(lv);
    game::battle::fallenCleanupRight(lv);
  }
  lv.scene.endTimersAndTweens();  // each pass scheduled its own next pass
  state.counters["entries"] = lv.leftMonsterCount + lv.rightMonsterCount;
}
BENCHMARK(BM_MonsterLoopPasses)->Arg(150000)->Unit(benchmark::kMicrosecond);

// Every frame of a whole 240 s level1 round, timed one by one: with no input
// (/0) the monsters pile up on the far sides until the energy runs out and the
// round's end parks them all; the good player of the tests (/1) holds fire
// and turns with the carriers until he wins at about 163 s. "worst_us" is the
// slowest frame (logic and physics) and "worstAt_ms" when it came.
void BM_WholeRoundFrames(benchmark::State& state) {
  QuietStdout quiet;
  const bool player = state.range(0) == 1;
  state.SetLabel(player ? "good player" : "no input");
  for (auto _ : state) {
    LongRound round;
    eng::Engine& e = *round.engine;
    battletest::ScriptedPlay play(e, player ? battletest::goodPlayerScript({0, 480, 320}, 240000) : "");
    std::vector<double> times;
    double worst = 0;
    eng::Ms worstAt = 0;
    std::size_t bodiesAtWorst = 0;
    while (e.clock.now() < 240000) {
      const auto a = Clock::now();
      play.runUntil(e.clock.now() + 1);  // one frame
      const double t = seconds(Clock::now() - a);
      times.push_back(t);
      if (t > worst) {
        worst = t;
        worstAt = e.clock.now();
        bodiesAtWorst = e.physics.bodyCount();
      }
    }
    std::sort(times.begin(), times.end());
    state.SetIterationTime(std::accumulate(times.begin(), times.end(), 0.0));
    state.counters["frames"] = double(times.size());
    state.counters["median_us"] = times[times.size() / 2] * 1e6;
    state.counters["p99_us"] = times[times.size() * 99 / 100] * 1e6;
    state.counters["worst_us"] = worst * 1e6;
    state.counters["worstAt_ms"] = double(worstAt);
    state.counters["bodiesAtWorst"] = double(bodiesAtWorst);
  }
}
BENCHMARK(BM_WholeRoundFrames)->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
