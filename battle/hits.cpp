#include "battle/hits.h"

#include <cstdlib>
#include <string>

#include "battle/hud.h"
#include "battle/level.h"
#include "battle/monsters.h"
#include "battle/round_end.h"
#include "battle/stage.h"

namespace game::battle {

namespace {

using eng::Obj;

constexpr double cx = Level::cx;

// The aim marker at which a kill by each bullet shows its effect, by aim
// pose 1 to 8; null for the poses of the other side.
using Marker = Obj Level::*;
// clang-format off
constexpr Marker kRightBulletMarkers[] = {
  nullptr,
  nullptr, nullptr, nullptr, nullptr,                        // poses 1 to 4: no effect
  &Level::topAimMarker, &Level::topAimMarker,                // 5, 6
  &Level::rightAimMarker, &Level::rightAimMarker,            // 7, 8
};
constexpr Marker kLeftBulletMarkers[] = {
  nullptr,
  &Level::leftAimMarker, &Level::leftAimMarker,              // 1, 2
  &Level::topAimMarker, &Level::topAimMarker,                // 3, 4
  nullptr, nullptr, nullptr, nullptr,                        // poses 5 to 8: no effect
};
// clang-format on

// What a bullet's kill does, by the stream it serves.
struct Stream {
  List<Obj> Level::*monsters;
  int Level::*count;
  int Hits::*lastKilled;
  int diamonds;
  const Marker* markers;
  eng::Ms parkDelay;
  void (*park)(Level&, const Obj&);
};
const Stream kLeftStream{
    &Level::leftMonsters, &Level::leftMonsterCount, &Hits::lastKilledLeft, 10, kRightBulletMarkers, 100,
    parkKilledLeft};
const Stream kRightStream{
    &Level::rightMonsters, &Level::rightMonsterCount, &Hits::lastKilledRight, 15, kLeftBulletMarkers, 110,
    parkKilledRight};

// The index at which `body` is held in a monster list, or 0. A monster's
// tag is its spawn number, so its entry is looked at first; the tags of the
// two streams repeat each other, so only the entry itself decides.
int heldAt(List<Obj>& monsters, int count, const eng::DisplayObject* body) {
  if (!body) return 0;
  char* end = nullptr;
  const long n = std::strtol(body->tag.c_str(), &end, 10);
  if (end != body->tag.c_str() && n >= 1 && n <= count && monsters[int(n)].get() == body) return int(n);
  for (int i = 1; i <= count; ++i) {
    if (monsters[i].get() == body) return i;
  }
  return 0;
}

// The spark plays on at the marker and the diamond pops up, sags 30, snaps
// narrow, rises 100 and fades, about 600 ms in all. The diamond's steps are
// tweens delayed from the kill rather than timers: a timer fires on the
// first frame after it is due, so a rise started by one would end after the
// fade and show the diamond again. Where it sags to and rises from is known
// now: the spark stands on the marker, and the sag has ended by 350 ms.
void killEffect(Level& lv, const Obj& marker) {
  const Obj& spark = lv.hitSpark;
  const Obj& pop = lv.diamondPop;
  if (!spark || !pop || !marker) return;
  spark->x = marker->x;
  spark->y = marker->y;
  spark->alpha = 1;
  spark->play();
  pop->x = marker->x;
  pop->y = marker->y;
  pop->alpha = 1;
  const double sagY = spark->y + 30;
  lv.tween(pop, {.time = 150, .delay = 60, .y = sagY, .xScale = 1.8, .yScale = 1, .alpha = 1});
  lv.tween(pop, {.time = 20, .delay = 250, .xScale = 0.6, .yScale = 1});
  lv.tween(pop, {.time = 250, .delay = 350, .y = sagY - 100, .xScale = 0.6, .yScale = 1, .alpha = 1});
  lv.tween(pop, {.time = 100, .delay = 500, .alpha = 0});
}

void kill(Level& lv, const Stream& s, int index) {
  const Obj monster = (lv.*s.monsters)[index];
  lv.hits.*s.lastKilled = index;
  monster->alpha = 0;
  // The Tour's quieter round pays 10 for every kill, whichever bullet made it.
  const int diamonds = lv.rules.streamRewards ? s.diamonds : 10;
  lv.round.addKill(diamonds);
  drawRound(lv);
  endRound(lv, lv.round.due());
  if (lv.aimPose >= 1 && lv.aimPose <= 8) {
    if (const Marker m = s.markers[lv.aimPose]) killEffect(lv, lv.*m);
  }
  lv.after(s.parkDelay, [&lv, park = s.park, monster] { park(lv, monster); });
  lv.after(200, [&lv] {
    if (!lv.hitSpark) return;
    lv.hitSpark->alpha = 0;
    lv.hitSpark->pause();
  });
}

// A wall body of one side makes a monster of the other side's stream hop.
void wallContact(Level& lv, const Stream& s, int index, void (*hop)(Level&, const Obj&), int Hits::*lastContact) {
  const Obj monster = (lv.*s.monsters)[index];
  lv.hits.*lastContact = index;
  lv.after(100, [&lv, hop, monster] { hop(lv, monster); });
}

int held(Level& lv, const Stream& s, const eng::DisplayObject* body) {
  return heldAt(lv.*s.monsters, lv.*s.count, body);
}

}  // namespace

void collisionHandler(Level& lv, const eng::CollisionEvent& event) {
  if (event.phase != eng::ContactPhase::Began || !event.self) return;
  const std::string& tag = event.self->tag;
  // The right bullet kills the left stream's monsters, the left bullet the
  // right stream's; a bullet at rest in the tunnel mouth kills nothing.
  if (event.self == lv.rightBullet.get()) {
    if (!lv.rightBulletFlying) return;
    if (const int i = held(lv, kLeftStream, event.other)) {
      ++lv.hits.killCount;
      kill(lv, kLeftStream, i);
    }
  } else if (event.self == lv.leftBullet.get()) {
    if (!lv.leftBulletFlying) return;
    if (const int i = held(lv, kRightStream, event.other)) kill(lv, kRightStream, i);
  } else if (tag == kRightWallTag) {
    if (const int i = held(lv, kLeftStream, event.other)) {
      wallContact(lv, kLeftStream, i, wallHopLeft, &Hits::lastWallContactLeft);
    }
  } else if (tag == kLeftWallTag) {
    if (const int i = held(lv, kRightStream, event.other)) {
      wallContact(lv, kRightStream, i, wallHopRight, &Hits::lastWallContactRight);
    }
  }
}

}  // namespace game::battle
