#include "battle/monsters.h"

#include <string>

#include "battle/hits.h"
#include "battle/level.h"

namespace game::battle {

namespace {

using eng::Obj;

constexpr double cx = Level::cx, cy = Level::cy;

// Where a lane starts (over which ledge) and where its walk ends on each side.
struct Lane {
  double startY;
  double leftTargetX, rightTargetX;
};
// clang-format off
constexpr Lane kLanes[] = {
  {cy - 20,  cx - 100, cx + 100},  // over the lowest ledge
  {cy - 80,  cx - 100, cx + 100},
  {cy - 120, cx - 97,  cx + 100},
  {cy - 140, cx - 95,  cx + 95},   // over the top ledge
};
// clang-format on
const Lane& lane(int n) { return kLanes[n - 1]; }

// What tells the monsters of the two streams apart when they are made.
struct Stream {
  const char* list;
  const char* art;
  double x;
  bool flipped;  // faces the way it walks
};
constexpr Stream kLeftStream{"leftMonsters", "frame-1.png", cx - 200, true};
constexpr Stream kRightStream{"rightMonsters", "frame-2.png", cx + 200, false};

// A dynamic body that never rotates: a solid box over the whole image and a
// sensor over its lower half, each reporting its own contacts. The monsters
// are one crowd: they jostle, but what one touches of another is nobody's
// business.
eng::BodyDef monsterBody() {
  eng::BodyDef def;
  def.type = eng::BodyType::Dynamic;
  def.fixedRotation = true;
  def.crowd = kMonsterCrowd;
  def.fixtures[0].density = 1;
  def.fixtures[0].friction = 0;
  def.fixtures[0].bounce = 0;
  eng::FixtureDef feet;
  feet.corners = {{10, 0}, {10, 10}, {-10, 10}, {-10, 0}};
  feet.sensor = true;
  def.fixtures.push_back(feet);
  return def;
}

// Monster n of a stream, over the ledge of its lane; its collision tag is
// its spawn number, the same number on both sides.
Obj makeMonster(Level& lv, const Stream& s, int n, double y) {
  Obj m = lv.scene.image(s.art, eng::Size{22, 20}, lv.layers.monsters.get());
  m->name = std::string(s.list) + "[" + std::to_string(n) + "]";
  m->x = s.x;
  m->y = y;
  if (s.flipped) m->xScale = -1;
  m->tag = std::to_string(n);
  m->onCollision = [&lv](const eng::CollisionEvent& e) { collisionHandler(lv, e); };
  lv.engine.physics.addBody(m, monsterBody());
  return m;
}

// The second on the round's own wall clock: a pause does not count.
void reseed(Level& lv) { lv.engine.random.seed(std::uint64_t(lv.engine.wallClock.seconds(lv.scene.id()))); }

// A left spawn draws its lane right after reseeding with the current second.
void spawnLeftMonster(Level& lv) {
  if (lv.round.ended()) return;  // the result screen has the stage
  const int n = ++lv.leftMonsterCount;
  reseed(lv);
  lv.monsters.leftLane = lv.engine.random.draw(1, 4);
  const Lane& l = lane(lv.monsters.leftLane);
  const Obj m = makeMonster(lv, kLeftStream, n, l.startY);
  lv.leftMonsters[n] = m;
  lv.tween(m, {.time = 800, .delay = 200, .x = l.leftTargetX, .alpha = 1, .onComplete = [&lv] { runLeftSpawner(lv); }});
}

// A right spawn draws from the generator as it is and reseeds it 200 ms later.
void spawnRightMonster(Level& lv) {
  if (lv.round.ended()) return;
  const int n = ++lv.rightMonsterCount;
  lv.after(200, [&lv] { reseed(lv); });
  lv.monsters.rightLane = lv.engine.random.draw(1, 4);
  const Lane& l = lane(lv.monsters.rightLane);
  const Obj m = makeMonster(lv, kRightStream, n, l.startY);
  lv.rightMonsters[n] = m;
  lv.tween(m,
           {.time = 700, .delay = 100, .x = l.rightTargetX, .alpha = 1, .onComplete = [&lv] { runRightSpawner(lv); }});
}

}  // namespace

// The flag is read only here: a spawn whose wait has begun still happens,
// unless the round has ended meanwhile.
// Each side's chain says whether it has a link pending, so that a resume
// starts one only where the pause ended it.
void runLeftSpawner(Level& lv) {
  lv.leftSpawnerRunning = lv.spawning;
  if (!lv.spawning) return;
  lv.after(lv.spawnInterval, [&lv] { spawnLeftMonster(lv); });
}

void runRightSpawner(Level& lv) {
  lv.rightSpawnerRunning = lv.spawning;
  if (!lv.spawning) return;
  lv.after(lv.spawnInterval, [&lv] { spawnRightMonster(lv); });
}

}  // namespace game::battle
