#include "battle/timeline.h"

#include <array>
#include <functional>
#include <string>

#include "battle/level.h"
#include "battle/monsters.h"
#include "battle/panel_pop.h"
#include "engine/log.h"

namespace game::battle {

namespace {

using eng::Ms;
using eng::Obj;
using eng::Size;

constexpr double cx = Level::cx, cy = Level::cy;
// Below the stage, where a piece and its static body are out of play.
constexpr double kOutOfPlay = cy + 400, kFarOutOfPlay = cy + 500;
constexpr int kLeft = 1, kRight = 2;  // as `firstBlastSide` counts the sides

void show(const Obj& o) {
  if (o) o->alpha = 1;
}
void hide(const Obj& o) {
  if (o) o->alpha = 0;
}
void moveY(const Obj& o, double y) {
  if (o) o->y = y;
}

// ---- The story panels ----

enum class Anchor { Centre, LeftEdge, RightEdge };

struct StoryPanel {
  const char* art;
  Size size;
  Anchor anchor;
  double dx, dy;  // from cx (or L, R) and cy
  double startScale;
};

// clang-format off
const std::array<StoryPanel, 9> kStoryPanels{{
  {"Story1.png", {260, 130}, Anchor::Centre,    0,   -30, 1},    // never in the battle level
  {"Story2.png", {210, 104}, Anchor::Centre,    0,   -30, 1},    // game second 90
  {"Story3.png", {210, 104}, Anchor::Centre,    0,   -30, 0.1},  // the start of the round
  {"Story4.png", {210, 104}, Anchor::Centre,    0,   -30, 0.1},  // 24 s in
  {"Story5.png", {210, 104}, Anchor::Centre,    0,   -30, 0.1},  // game second 170
  {"Story6.png", {210, 104}, Anchor::LeftEdge,  90,  -50, 0.1},  // a loss
  {"Story7.png", {210, 104}, Anchor::LeftEdge,  90,  -50, 0.1},  // a win
  {"Story8.png", {210, 141}, Anchor::Centre,    0,   -8,  0.1},  // 44 s in; tall, so lower: clear of the target board
  {"Story9.png", {210, 141}, Anchor::RightEdge, -90, 60,  0.1},  // a win
}};
// clang-format on

enum class Step { popIn, Shrink, FadeOut };

struct StoryTimer {
  Ms at;  // from the moment the level is fully shown
  int panel;
  Step step;
  bool laugh;
};

// clang-format off
const StoryTimer kStorySchedule[] = {
  {100,   3, Step::popIn,   true},
  {6000,  3, Step::Shrink,  false},
  {6200,  3, Step::FadeOut, false},
  {24000, 4, Step::popIn,   true},
  {34000, 4, Step::Shrink,  false},
  {34200, 4, Step::FadeOut, false},
  {44000, 8, Step::popIn,   false},
  {55000, 8, Step::Shrink,  false},
  {55200, 8, Step::FadeOut, false},
};
// clang-format on

Obj storyPanel(const Level& lv, int n) {
  const Obj* p = lv.timeline.storyPanels.find(n);
  return p ? *p : nullptr;
}

void runStoryStep(Level& lv, const StoryTimer& t) {
  if (t.laugh) lv.play("laugh");
  const Obj panel = storyPanel(lv, t.panel);
  if (!panel || panel->removed()) return;
  if (t.step == Step::popIn && lv.round.ended()) return;
  switch (t.step) {
    case Step::popIn:
      popIn(lv, panel);
      break;
    case Step::Shrink:
      lv.tween(panel, {.time = 100, .xScale = 0.1, .yScale = 0.1});
      break;
    case Step::FadeOut:
      lv.tween(panel, {.time = 100, .alpha = 0});
      break;
  }
}

// A panel of the timeline: in 2000 ms after the tick, out 12000 ms after it.
void popStoryPanel(Level& lv, int n, bool laugh) {
  lv.after(2000, [&lv, n, laugh] {
    if (laugh) lv.play("laugh");
    if (!lv.round.ended()) popIn(lv, storyPanel(lv, n));
  });
  lv.after(12000, [&lv, n] { popOut(lv, storyPanel(lv, n)); });
}

// ---- The blasts ----

// The one explosion sprite, shown and played from its first frame; between
// blasts it rests on its last frame, which is empty.
void playBlast(Level& lv) {
  const Obj& b = lv.groundBlast;
  if (!b) return;
  b->alpha = 1;
  b->setSequence("BlastAnim");
  b->play();
}

void blastAt(Level& lv, double x, double y) {
  if (!lv.groundBlast) return;
  lv.groundBlast->x = x;
  lv.groundBlast->y = y;
  playBlast(lv);
}

// The wall blasts and breaches keep the blast's height of cy+40.
void blastAtX(Level& lv, double x) {
  if (lv.groundBlast) blastAt(lv, x, lv.groundBlast->y);
}

// One side of the tunnel as the wall blasts and breaches see it.
struct BlastSide {
  const char* name;
  WallSide Level::*wall;
  double blastX;
};

const BlastSide kBlastSides[] = {
    {"left", &Level::leftWall, cx - 186},
    {"right", &Level::rightWall, cx + 186},
};

const BlastSide& blastSide(int side) { return kBlastSides[side == kLeft ? 0 : 1]; }

// The side the gunman stands on: poses 5 to 8 put him at cx-40, 1 to 4 at cx+40.
int sideOfPose(int pose) {
  if (pose >= 5 && pose <= 8) return kLeft;
  if (pose >= 1 && pose <= 4) return kRight;
  return 0;
}

int otherSide(int side) { return side == kLeft ? kRight : side == kRight ? kLeft : 0; }

void showFragments(WallSide& side) {
  for (int i = 1; i <= 5; ++i) show(side.fragments[i]);
}

// The wall gives way to rubble.
void wallBlast(Level& lv, int side) {
  if (!side) return;
  const BlastSide& s = blastSide(side);
  WallSide& wall = lv.*s.wall;
  eng::log(std::string("timeline: ") + s.name + " wall blast");
  hide(wall.wall);
  moveY(wall.wall, kOutOfPlay);
  show(wall.rubble);
  moveY(wall.rubble, cy + 130);
  lv.play("BombSound");
  blastAtX(lv, s.blastX);
}

// The rubble gives way to the broken wall, and the monsters come faster.
void breach(Level& lv, int side) {
  if (!side) return;
  const BlastSide& s = blastSide(side);
  WallSide& wall = lv.*s.wall;
  eng::log(std::string("timeline: ") + s.name + " breach");
  hide(wall.rubble);
  moveY(wall.rubble, kOutOfPlay);
  lv.play("BombSoundTwo");
  blastAtX(lv, s.blastX);
  showFragments(wall);
  lv.spawnInterval = 300;
}

// The broken wall without fragment 4, where the post stood.
void showAllButFragmentFour(WallSide& side) {
  for (int i : {1, 2, 3, 5}) show(side.fragments[i]);
  hide(side.fragments[4]);
}

// ---- The rows of the timeline ----

void firstWallBlast(Level& lv) {
  const int side = sideOfPose(lv.aimPose);
  if (!side) return;
  wallBlast(lv, side);
  lv.timeline.firstBlastSide = side;
}

void secondWallBlast(Level& lv) { wallBlast(lv, otherSide(lv.timeline.firstBlastSide)); }

void firstBreach(Level& lv) {
  const int side = sideOfPose(lv.aimPose);
  if (!side) return;
  lv.round.diamondDecay = true;
  popStoryPanel(lv, 2, false);
  lv.timeline.firstBlastSide = side;
  breach(lv, side);
}

void secondBreach(Level& lv) { breach(lv, otherSide(lv.timeline.firstBlastSide)); }

// The left post is cut down to its stub.
void leftPostCut(Level& lv) {
  eng::log("timeline: left post cut");
  lv.play("BombSoundTwo");
  blastAt(lv, cx - 100, cy + 110);
  showAllButFragmentFour(lv.leftWall);
  moveY(lv.leftWall.fragments[4], kFarOutOfPlay);
  show(lv.leftWall.stub);
}

// The right post is cut down, with the warlord's laugh.
void rightPostCut(Level& lv) {
  eng::log("timeline: right post cut");
  popStoryPanel(lv, 5, true);
  lv.play("BombSoundTwo");
  blastAt(lv, cx + 100, cy + 110);
  showFragments(lv.rightWall);
  show(lv.rightWall.stub);
  moveY(lv.rightWall.fragments[4], kFarOutOfPlay);
}

// Both stubs are taken away, the blocks reach in faster and no more monsters come.
void clearing(Level& lv) {
  eng::log("timeline: clearing");
  blastAt(lv, cx + 100, cy + 110);
  lv.timeline.rightBlockReach = 100;
  lv.timeline.platformSlideTime = 600;
  lv.play("BombSoundTwo");
  showFragments(lv.rightWall);
  hide(lv.rightWall.stub);
  moveY(lv.rightWall.stub, kFarOutOfPlay);
  show(lv.rightWall.post);
  moveY(lv.rightWall.post, kFarOutOfPlay);

  lv.spawning = false;
  lv.play("BombSoundTwo");
  blastAt(lv, cx - 100, cy + 110);
  lv.timeline.leftBlockReach = 100;
  lv.timeline.platformSlideTime = 600;
  showAllButFragmentFour(lv.leftWall);
  moveY(lv.leftWall.stub, kFarOutOfPlay);
  hide(lv.leftWall.stub);
  show(lv.leftWall.post);
  moveY(lv.leftWall.post, kFarOutOfPlay);
}

// The blast over the gunman, twice as large, wherever he stands.
void coverGunman(Level& lv) {
  if (!lv.groundBlast || !lv.gunmanBody) return;
  lv.groundBlast->x = lv.gunmanBody->x;
  lv.groundBlast->y = lv.gunmanBody->y;
  lv.groundBlast->xScale = lv.groundBlast->yScale = 2;
  lv.groundBlast->alpha = 1;
}

void finalBlast(Level& lv) {
  eng::log("timeline: final blast");
  lv.play("BombSoundTwo");
  coverGunman(lv);
  parkAllMonsters(lv);
  playBlast(lv);
  for (const Obj& o : {lv.gunmanBody, lv.gunmanHead, lv.gunmanGun}) hide(o);
  if (lv.gunmanPoof && lv.gunmanBody) lv.gunmanPoof->x = lv.gunmanBody->x;
  show(lv.gunmanPoof);
}

void afterBlast(Level& lv) {
  lv.play("BombSoundTwo");
  coverGunman(lv);
  playBlast(lv);
  show(lv.gunmanPoof);
}

struct TimelineRow {
  int gameSecond;
  void (*run)(Level&);
};

const TimelineRow kTimeline[] = {
    {30, firstWallBlast}, {40, secondWallBlast}, {90, firstBreach}, {120, secondBreach}, {150, leftPostCut},
    {170, rightPostCut},  {220, clearing},       {225, finalBlast}, {226, afterBlast},
};

// ---- The sliding blocks and floating steps (always invisible) ----

void slide(Level& lv, const Obj& o, double x, Ms time, std::function<void()> done = {}) {
  if (!o) return;
  lv.tween(o, {.time = time, .x = x, .alpha = 0, .onComplete = std::move(done)});
}

void stepsTo(Level& lv, const std::array<double, 4>& xs) {
  for (int i = 1; i <= 4; ++i) {
    if (const Obj* step = lv.floatingSteps.find(i)) slide(lv, *step, xs[std::size_t(i - 1)], 1000);
  }
}

}  // namespace

void buildStoryPanels(Level& lv) {
  for (int n = 1; n <= int(kStoryPanels.size()); ++n) {
    const StoryPanel& p = kStoryPanels[std::size_t(n - 1)];
    Obj o = lv.scene.image(p.art, p.size);
    o->name = "storyPanels[" + std::to_string(n) + "]";
    const double left = p.anchor == Anchor::LeftEdge ? lv.L : p.anchor == Anchor::RightEdge ? lv.R : cx;
    o->x = left + p.dx;
    o->edgeX = p.anchor == Anchor::LeftEdge    ? eng::EdgeX::Left
               : p.anchor == Anchor::RightEdge ? eng::EdgeX::Right
                                               : eng::EdgeX::Centre;
    o->y = cy + p.dy;
    o->xScale = o->yScale = p.startScale;
    o->alpha = 0;
    lv.timeline.storyPanels[n] = o;
  }
  for (const StoryTimer& t : kStorySchedule) {
    lv.after(t.at, [&lv, &t] { runStoryStep(lv, t); });
  }
}

void slidingBlocksLoop(Level& lv) {
  // Each tween reads the reach and the slide time as it starts.
  lv.after(10,
           [&lv] { slide(lv, lv.rightSlidingBlock, cx + lv.timeline.rightBlockReach, lv.timeline.platformSlideTime); });
  lv.after(100, [&lv] {
    slide(lv, lv.leftSlidingBlock, cx - lv.timeline.leftBlockReach, lv.timeline.platformSlideTime);
    stepsTo(lv, {cx - 160, cx + 160, cx - 220, cx + 220});
  });
  lv.after(1100, [&lv] {
    if (!lv.rightSlidingBlock) return;
    slide(lv, lv.rightSlidingBlock, cx + 300, 1000, [&lv] { slidingBlocksLoop(lv); });
  });
  lv.after(1200, [&lv] {
    slide(lv, lv.leftSlidingBlock, cx - 300, 1000);
    stepsTo(lv, {cx - 20, cx + 20, lv.L - 20, lv.R + 20});
  });
}

void battleTimelineTick(Level& lv) {
  ++lv.round.gameSecond;
  for (const TimelineRow& row : kTimeline) {
    if (row.gameSecond == lv.round.gameSecond) row.run(lv);
  }
}

void endStoryPanels(Level& lv) {
  for (int n : {2, 3, 4, 5, 8}) {
    const Obj panel = storyPanel(lv, n);
    if (panel && panel->alpha > 0) popOut(lv, panel);
  }
}

void removeStoryPanels(Level& lv) {
  for (int n = 1; n <= lv.timeline.storyPanels.size(); ++n) {
    if (Obj& o = lv.timeline.storyPanels[n]) o->removeSelf();
  }
}

}  // namespace game::battle
