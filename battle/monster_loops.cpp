#include "battle/level.h"
#include "battle/monsters.h"

namespace game::battle {

namespace {

using eng::Obj;

constexpr double cx = Level::cx, cy = Level::cy;
constexpr eng::Ms kLoopPeriod = 50;

bool exists(const Obj& m) { return m && !m->removed(); }

// Parked and fallen monsters lie far below this line and are left alone.
bool onStage(const Obj& m) { return m->y <= cy + 1200; }
bool onFloor(const Obj& m) { return m->y >= cy - 5 && onStage(m); }

// 100 ms after a pass finds a monster on the floor of its start side, it
// runs for the far side. Each pass starts another run; none is cancelled.
void runAcross(Level& lv, const Obj& m, double toX) {
  lv.after(100, [&lv, m, toX] {
    if (exists(m)) lv.tween(m, {.time = 1200, .x = toX, .alpha = 1});
  });
}

void crossRight(Level& lv) {
  for (int i = 1; i <= lv.rightMonsterCount; ++i) {
    const Obj& m = lv.rightMonsters[i];
    if (!m) continue;
    if (m->x <= cx - 140 && onStage(m)) m->xScale = -1;  // turns back toward the gunman
    if (onFloor(m) && m->x >= cx + 20) runAcross(lv, m, cx - 180);
  }
}

void crossLeft(Level& lv) {
  for (int i = 1; i <= lv.leftMonsterCount; ++i) {
    const Obj& m = lv.leftMonsters[i];
    if (!m) continue;
    if (m->x >= cx + 140 && onStage(m)) m->xScale = 1;
    if (onFloor(m) && m->x <= cx - 20) runAcross(lv, m, cx + 180);
  }
}

// A monster found below cy+2000 is removed `delay` ms after the first pass
// that found it. Later passes would only start timers that find its entry
// empty, so one pending removal per entry does the same work.
void cleanup(Level& lv, List<Obj>& monsters, int count, List<eng::TimerId>& removals, eng::Ms delay) {
  for (int i = 1; i <= count; ++i) {
    const Obj& m = monsters[i];
    if (!m || m->y < cy + 2000 || removals[i]) continue;
    removals[i] = lv.after(delay, [&lv, &monsters, i] {
      Obj& entry = monsters[i];
      if (!entry) return;
      lv.engine.physics.removeBody(*entry);
      entry->removeSelf();
      entry = nullptr;
    });
  }
}

// Up 15 units 10 ms after the call and down again 82 ms after it, each from
// where the monster is then, while gravity keeps acting.
void hop(Level& lv, const Obj& m) {
  if (!exists(m)) return;
  lv.after(10, [&lv, m] {
    if (exists(m)) lv.tween(m, {.time = 80, .y = m->y - 15, .alpha = 1});
  });
  lv.after(82, [&lv, m] {
    if (exists(m)) lv.tween(m, {.time = 80, .y = m->y + 15, .alpha = 1});
  });
}

void park(Level& lv, const Obj& m, double x, double y) {
  if (!exists(m)) return;
  lv.engine.physics.setAside(*m);
  m->alpha = 0;
  m->x = x;
  m->y = y;
}

void parkAll(Level& lv, List<Obj>& monsters, int count) {
  for (int i = 1; i <= count; ++i) {
    if (const Obj& m = monsters[i]) park(lv, m, cx + 2000, m->y);
  }
}

}  // namespace

// The loops end with the round: the result screen has the stage.
void monsterCrossing(Level& lv) {
  if (lv.round.ended()) return;
  crossRight(lv);
  crossLeft(lv);
  lv.after(kLoopPeriod, [&lv] { monsterCrossing(lv); });
}

void fallenCleanupLeft(Level& lv) {
  if (lv.round.ended()) return;
  cleanup(lv, lv.leftMonsters, lv.leftMonsterCount, lv.monsters.leftRemovals, 7000);
  lv.after(kLoopPeriod, [&lv] { fallenCleanupLeft(lv); });
}

void fallenCleanupRight(Level& lv) {
  if (lv.round.ended()) return;
  cleanup(lv, lv.rightMonsters, lv.rightMonsterCount, lv.monsters.rightRemovals, 7200);
  lv.after(kLoopPeriod, [&lv] { fallenCleanupRight(lv); });
}

void wallHopLeft(Level& lv, const Obj& monster) { hop(lv, monster); }
void wallHopRight(Level& lv, const Obj& monster) { hop(lv, monster); }

void parkKilledLeft(Level& lv, const Obj& monster) { park(lv, monster, cx + 3000, cy + 3000); }
void parkKilledRight(Level& lv, const Obj& monster) { park(lv, monster, cx - 3000, cy + 3000); }

void parkAllMonsters(Level& lv) {
  parkAll(lv, lv.leftMonsters, lv.leftMonsterCount);
  parkAll(lv, lv.rightMonsters, lv.rightMonsterCount);
}

void clearAllMonsters(Level& lv) {
  for (List<Obj>* list : {&lv.leftMonsters, &lv.rightMonsters}) {
    for (int i = 1; i <= list->size(); ++i) {
      Obj& m = (*list)[i];
      if (!m) continue;
      lv.engine.physics.removeBody(*m);
      m->removeSelf();
      m = nullptr;
    }
  }
}

}  // namespace game::battle
