/*
 * Creates the stage's display objects and leaves their handles in the level, where the timers,
 * touch handlers and timeline find them. Small helpers do the shared work: one places an image,
 * others add a static body or a tag with its collision callback, and one combines them for wall
 * pieces. Positions are offsets from the centre or from a screen edge, and most things placed by
 * an edge are pinned to it. Creation order is drawing order, so moving a call changes what covers
 * what. The layering step comes last, because it reads handles the other builders fill.
 */
#include "battle/stage.h"

#include "battle/aim.h"
#include "battle/firing.h"
#include "battle/hits.h"
#include "battle/level.h"
#include "engine/edges.h"

namespace game::battle {

namespace {

using eng::EdgeX;
using eng::EdgeY;
using eng::Obj;
using eng::pin;
using eng::Size;

constexpr double cx = Level::cx, cy = Level::cy;

Obj image(Level& lv, const char* name, const char* file, std::optional<Size> size, double x, double y) {
  Obj o = lv.scene.image(file, size);
  o->name = name;
  o->x = x;
  o->y = y;
  return o;
}

void flip(const Obj& o) { o->xScale = -1; }
void hide(const Obj& o) { o->alpha = 0; }

// Static stage bodies: placed and moved by code, never by the simulation.
void staticBody(Level& lv, const Obj& o) {
  eng::BodyDef def;
  def.type = eng::BodyType::Static;
  def.fixtures[0].friction = 0.3;
  def.fixtures[0].bounce = 0.001;
  lv.engine.physics.addBody(o, def);
}

// The callback keeps a reference to the level, so the level must outlive the object's collisions.
// An object without a tag gets no callback from here.
void tag(Level& lv, const Obj& o, const char* t) {
  o->tag = t;
  o->onCollision = [&lv](const eng::CollisionEvent& e) { collisionHandler(lv, e); };
}

// A fragment or wall piece: image, static body, optional tag, hidden or not.
Obj piece(Level& lv, const char* name, const char* file, Size size, double x, double y, const char* t, bool flipped,
          bool hidden) {
  // Hiding sets alpha alone, and the body is added either way. That is why the timeline moves a
  // piece below the stage as well as hiding it when it must be out of play.
  Obj o = image(lv, name, file, size, x, y);
  if (flipped) flip(o);
  if (hidden) hide(o);
  staticBody(lv, o);
  if (t) tag(lv, o, t);
  return o;
}

// For example, "leftLedges" and 2 give "leftLedges[2]", with the same count from 1 that the lists
// use.
std::string indexed(const char* list, int i) { return std::string(list) + "[" + std::to_string(i) + "]"; }

}  // namespace

void buildHitSpark(Level& lv);
void buildDiamondAndBlast(Level& lv);

void buildScenery(Level& lv) {
  const Profile& p = lv.profile;
  lv.backdrop = image(lv, "backdrop", p.backdrop, {}, cx, cy + 50);
  // The sky fills a window of any shape, however tall or wide.
  eng::pin(lv.backdrop, eng::EdgeX::Cover);
  eng::coverScreen(*lv.backdrop, lv.engine.stage);
  // With an intro picture the backdrop starts at alpha 0 and introCrossfade raises it to 1.
  // buildCarriers makes the picture under the same flag, so the two tests must stay in step.
  if (lv.starts.introPicture) hide(lv.backdrop);
  lv.clouds = image(lv, "clouds", p.clouds.image, {}, cx + p.clouds.dx, cy + p.clouds.dy);
  lv.buildings = image(lv, "buildings", p.buildings.image, {}, cx + p.buildings.dx, cy + p.buildings.dy);
  lv.trees = image(lv, "trees", p.trees.image, {}, cx + p.trees.dx, cy + p.trees.dy);
  // Only the tree at the edge is pinned; the other form sits at cx and needs no edge to follow.
  lv.leftTree = image(lv, "leftTree", p.leftTree, {}, p.leftTreeAtEdge ? lv.L + 20 : cx, cy - 50);
  if (p.leftTreeAtEdge) pin(lv.leftTree, EdgeX::Left);
  lv.rightTree = image(lv, "rightTree", "treeTree.png", {}, lv.R - 30, cy - 50);
  pin(lv.rightTree, EdgeX::Right);
  if (!p.rightTreeVisible) hide(lv.rightTree);
  lv.moon = image(lv, "moon", "Moon.png", {}, lv.L + 130, cy - 110);
  pin(lv.moon, EdgeX::Left);
}

void buildStage(Level& lv) {
  lv.tunnel = image(lv, "tunnel", "tunnel2.png", Size{533, 200}, cx, cy + 130);
  // The broken wall's fragments as they stand on the right; the left side mirrors them.
  // clang-format off
  struct Fragment { const char* file; Size size; double dx, dy; bool tagged; };
  // Offsets are for the right side; brokenWall multiplies dx by -1 for the left. Images are
  // centred on their position, so p1 covers 84 - 84 = 0 to 168 and p3 covers 213 to 257, which
  // leaves a hole 45 units wide at floor height between them.
  static const Fragment kFragments[] = {
    {"p1.png", {168, 56.7}, 84,    58.5,  true},
    {"p2.png", {176, 60},   171,   175.5, true},
    {"p3.png", {44, 58},    235,   59,    true},
    {"p4.png", {31, 60},    99,    116.5, true},
    {"p5.png", {433, 200},  472.4, 130,   false},
  };
  // The names each side publishes for its pieces.
  struct SideNames { const char* wall; const char* rubble; const char* fragments[5]; const char* stub; const char* post; };
  // The fragment names count from 0 here, while WallSide numbers its fragments from 1, so
  // fragments[4] names fragment 5.
  static const SideNames kLeftNames = {"Wall", "leftRubble",
    {"Wall3rdpOne", "Wall3rdpTwo", "Wall3rdpTree", "Wall3rdpFour", "Wall3rdpFive"}, "leftWallStub", "leftWallPost"};
  static const SideNames kRightNames = {"rightWall", "rightRubble",
    {"RIghtWall3rdpOne", "RightWall3rdpTwo", "RightWall3rdpTree", "RightWall3rdpFour", "RightWall3rdpFive"},
    "rightWallStub", "rightWallPost"};
  // clang-format on
  // The two wall halves overlap by 2 units at cx; their tops at cy+30 are the floor.
  const auto wallAndRubble = [&lv](WallSide& side, const SideNames& names, double dir, const char* t,
                                   bool rubbleHidden) {
    const bool flipped = dir > 0;
    // Half of 710 is 355, so a centre 354 from cx carries each half 1 unit past the middle. Half
    // of 200 taken from 130 gives the top at cy+30.
    side.wall = piece(lv, names.wall, "Wall.png", {710, 200}, cx + dir * 354, cy + 130, t, flipped, false);
    // The rubble waits at cy+400, its top 270 units under the floor. wallBlast lifts it to cy+130,
    // exactly where the wall was, and sends the wall down to cy+400.
    side.rubble =
        piece(lv, names.rubble, "Untitled-7ff.png", {710, 200}, cx + dir * 354, cy + 400, t, flipped, rubbleHidden);
  };
  // Every piece here is built hidden in its final place, so a breach only has to raise the alpha
  // of the fragments.
  const auto brokenWall = [&lv](WallSide& side, const SideNames& names, double dir, const char* t) {
    const bool flipped = dir > 0;
    for (int i = 1; i <= 5; ++i) {
      const Fragment& f = kFragments[i - 1];
      side.fragments[i] = piece(lv, names.fragments[i - 1], f.file, f.size, cx + dir * f.dx, cy + f.dy,
                                f.tagged ? t : nullptr, flipped, true);
    }
    // The stub's lower edge is at 124.4 + 22.5 = 146.9 and fragment 4's at 116.5 + 30 = 146.5.
    // With their feet level, swapping one for the other looks like the post losing its top.
    side.stub = piece(lv, names.stub, "p6.png", {31, 45}, cx + dir * 99, cy + 124.4, t, flipped, true);
    side.post = piece(lv, names.post, "p7.png", {31, 60}, cx + dir * 99, cy + 116.5, t, flipped, true);
  };
  wallAndRubble(lv.leftWall, kLeftNames, -1, kLeftWallTag, true);
  wallAndRubble(lv.rightWall, kRightNames, 1, kRightWallTag, false);
  brokenWall(lv.leftWall, kLeftNames, -1, kLeftWallTag);
  brokenWall(lv.rightWall, kRightNames, 1, kRightWallTag);

  // Its top is at 255 - 100 = cy+155, 125 units below the wall tops.
  lv.pitFloor = piece(lv, "pitFloor", "p5.png", {710, 200}, cx, cy + 255, kRightWallTag, true, false);
  // The blocks start 270 from the centre, but slidingBlocksLoop sends them out to 300, so only the
  // first slide inward begins here.
  lv.rightSlidingBlock = piece(lv, "rightSlidingBlock", "p4.png", {60, 60}, cx + 270, cy + 116.5, nullptr, true, true);
  lv.leftSlidingBlock = piece(lv, "leftSlidingBlock", "p4.png", {60, 60}, cx - 270, cy + 116.5, nullptr, true, true);
  const struct {
    Size size;
    double x, y;
  } steps[] = {{{30, 10}, cx - 50, cy + 25},
               {{30, 10}, cx + 50, cy + 25},
               {{30, 25}, lv.L - 20, cy + 20},
               {{30, 25}, lv.R + 20, cy + 20}};
  for (int i = 1; i <= 4; ++i) {
    const auto& s = steps[i - 1];
    const std::string name = indexed("floatingSteps", i);
    lv.floatingSteps[i] = piece(lv, name.c_str(), "p4.png", s.size, s.x, s.y, nullptr, false, true);
    // Steps 3 and 4 start 20 units outside the left and right edges, so they must follow those
    // edges; 1 and 2 stay by the centre.
    if (i > 2) pin(lv.floatingSteps[i], i == 3 ? EdgeX::Left : EdgeX::Right);
  }
}

// Bullets are kinematic: they move at the velocity they are given, and neither gravity nor a
// contact pushes them off course.
void buildShotsAndGunman(Level& lv) {
  eng::BodyDef kinematic;
  kinematic.type = eng::BodyType::Kinematic;
  kinematic.fixtures[0].friction = 0;
  kinematic.fixtures[0].bounce = 0;
  kinematic.fixtures[0].density = 1;
  auto bullet = [&](const char* name, const char* t) {
    Obj b = image(lv, name, "p4.png", Size{60, 60}, cx, cy + 100);
    flip(b);
    hide(b);
    lv.engine.physics.addBody(b, kinematic);
    tag(lv, b, t);
    return b;
  };
  // The two tags differ only by the ending "Two", so they must be compared whole; a prefix match
  // would take one bullet for the other.
  lv.rightBullet = bullet("rightBullet", "BulletLeftColid");
  lv.leftBullet = bullet("BulletLeftTwo", "BulletLeftColidTwo");
  lv.tracer[1] = image(lv, "tracer[1]", "Fireball-powerup - Copy (2).png", Size{70, 14}, cx, cy + 118);
  hide(lv.tracer[1]);
  lv.tracer[1]->rotation = 200;
  lv.muzzleFlash = image(lv, "muzzleFlash", "FireGunStart.png", Size{38, 50}, cx + 10, cy + 113);
  hide(lv.muzzleFlash);

  // He starts at cx-40, the side the timeline counts as left. The head ends at 78 + 28 = cy+106
  // and the body begins at cy+97.5, so the head, drawn later, covers the join by 8.5 units. The
  // parts are separate images, and whatever moves him must move all three.
  lv.gunmanBody = image(lv, "gunmanBody", "gunman.png", Size{42, 61}, cx - 40, cy + 128);
  lv.gunmanHead = image(lv, "gunmanHead", "charctrhead.png", Size{84, 56}, cx - 40, cy + 78);
  lv.gunmanGun = image(lv, "gunmanGun", "charctergun.png", Size{70, 31}, cx - 31, cy + 115);
  lv.gunmanPoof = image(lv, "gunmanPoof", "charctrheadpoon.png", Size{100, 110}, cx, cy + 105);
  hide(lv.gunmanPoof);
}

void buildControlsAndLedges(Level& lv) {
  lv.aimTrack = image(lv, "aimTrack", "barmove.png", Size{160, 40}, lv.R - 110, lv.B - 20);
  lv.aimTrack->alpha = 0.6;
  pin(lv.aimTrack, EdgeX::Right, EdgeY::Bottom);
  lv.aimKnob = image(lv, "aimKnob", "arrow_left - Copy - Copy.png", Size{70, 50}, lv.R - 50, lv.B - 20);
  lv.aimKnob->alpha = 0.6;
  lv.aimKnob->control = eng::ControlRole::Slider;
  // The knob's range divided by the sweep time, so a full sweep takes kKeySweepSeconds whatever
  // the range. The aim limits must be set before this runs.
  lv.aimKnob->slideSpeed = (lv.aim.knobMaxX - lv.aim.knobMinX) / kKeySweepSeconds;
  pin(lv.aimKnob, EdgeX::Right, EdgeY::Bottom);
  lv.aimKnob->onTouch = [&lv](const eng::TouchEvent& e) { return aimKnobTouch(lv, e); };
  lv.fireButton = image(lv, "fireButton", "firebutton.png", Size{70, 50}, lv.L + 50, lv.B - 25);
  lv.fireButton->alpha = 0.6;
  lv.fireButton->control = eng::ControlRole::HoldButton;
  pin(lv.fireButton, EdgeX::Left, EdgeY::Bottom);
  lv.fireButton->onTouch = [&lv](const eng::TouchEvent& e) { return fireButtonTouch(lv, e); };

  // Of the three markers only this one starts visible. The diamond is built at the same spot.
  lv.rightAimMarker = image(lv, "rightAimMarker", "targetaim.png", Size{30, 30}, cx + 160, cy + 100);
  lv.topAimMarker = image(lv, "topAimMarker", "targetaim.png", Size{30, 30}, cx + 160, cy + 15);
  hide(lv.topAimMarker);
  lv.leftAimMarker = image(lv, "leftAimMarker", "targetaim.png", Size{30, 30}, cx - 160, cy + 20);
  hide(lv.leftAimMarker);

  // One table serves both sides: the first entry puts a ledge at cx-300 and its mirror at cx+300.
  // The lowest, at cy-10 and 20 thick, leaves 30 units above the floor at cy+30.
  const eng::Point ledges[] = {{300, -130}, {260, -89}, {340, -49}, {290, -10}};
  for (int i = 1; i <= 4; ++i) {
    lv.leftLedges[i] = image(lv, indexed("leftLedges", i).c_str(), "sidebar.png", Size{295, 20}, cx - ledges[i - 1].x,
                             cy + ledges[i - 1].y);
    staticBody(lv, lv.leftLedges[i]);
  }
  for (int i = 1; i <= 4; ++i) {
    lv.rightLedges[i] = image(lv, indexed("rightLedges", i).c_str(), "sidebar.png", Size{295, 20}, cx + ledges[i - 1].x,
                              cy + ledges[i - 1].y);
    flip(lv.rightLedges[i]);
    staticBody(lv, lv.rightLedges[i]);
  }
}

void buildCarriers(Level& lv) {
  // At 72 tall and centred 50 above the top edge, a carrier ends 14 units above the screen and so
  // rests out of sight.
  const eng::Point rest[] = {
      {cx - 50, lv.T - 50}, {cx + 50, lv.T - 50}, {lv.L - 50, lv.T - 50}, {lv.R - 50, lv.T - 50}};
  for (int i = 1; i <= 4; ++i) {
    Obj c = image(lv, indexed("bombCarriers", i).c_str(), "bombpara.png", Size{60, 72}, rest[i - 1].x, rest[i - 1].y);
    pin(c, i == 3 ? EdgeX::Left : i == 4 ? EdgeX::Right : EdgeX::Centre, EdgeY::Top);
    // Only carrier 1 has a body, and a sensor one: a carrier flies through
    // the monsters rather than pushing them down through the floor.
    if (i == 1) {
      eng::BodyDef def;
      def.type = eng::BodyType::Static;
      def.fixtures[0].sensor = true;
      lv.engine.physics.addBody(c, def);
    }
    tag(lv, c, "BombDownHit");
    lv.bombCarriers[i] = c;
  }
  // Without the picture introBackdrop stays empty, which introCrossfade and buildStageLayers both
  // test for.
  if (!lv.starts.introPicture) return;
  lv.introBackdrop = image(lv, "introBackdrop", "1920x1080aa.png", {}, cx, cy + 50);
  // The picture is now held under two handles, so code that walks the carriers up to 5 reaches it
  // too.
  lv.bombCarriers[5] = lv.introBackdrop;
}

void buildEffects(Level& lv) {
  // A variant supplies its own sprite in place of the default; either way the result lands in
  // hitSpark.
  if (lv.variant) {
    lv.hitSpark = lv.variant->buildKillSprite(lv);
  } else {
    buildHitSpark(lv);
  }
  buildDiamondAndBlast(lv);
}

// An effect sprite: hidden, tagged, started and paused at once, so it shows
// its first frame when it is made visible until it is played.
Obj effectSprite(Level& lv, const char* name, const eng::SpriteSheet& sheet, std::vector<eng::SpriteSequence> seqs,
                 double x, double y, double scale, const char* t) {
  Obj s = lv.scene.sprite(sheet, std::move(seqs));
  s->name = name;
  s->x = x;
  s->y = y;
  s->xScale = s->yScale = scale;
  hide(s);
  tag(lv, s, t);
  s->play();
  s->pause();
  return s;
}

void buildHitSpark(Level& lv) {
  lv.hitSpark = effectSprite(lv, "hitSpark", {"Robo_Present_Effect.png", 192, 192, 20},
                             {{"normalRun", 1, 20, 400, 0}, {"stand", 3, 3, 600, 0}, {"HardJump", 2, 2, 600, 0}}, cx,
                             cy, 0.5, "banganims");
}

void buildDiamondAndBlast(Level& lv) {
  lv.diamondPop = image(lv, "diamondPop", "YellowDiomnd.png", Size{30, 33}, cx + 160, cy + 100);
  hide(lv.diamondPop);
  // This height matters after the start: blastAtX changes x but reuses the sprite's current y. The
  // sequence name must match the one playBlast sets.
  lv.groundBlast = effectSprite(lv, "groundBlast", {"explosjon3.png", 128, 128, 16, 2}, {{"BlastAnim", 1, 16, 1000, 1}},
                                cx - 186, cy + 40, 1.3, "GroundBlasg");
}

void buildStageLayers(Level& lv) {
  eng::DisplayObject& layer = lv.scene.view();
  // Each insert goes above the one before, so this list sets the order of the back layers. An
  // object left out keeps its place above them.
  const Obj bottomToTop[] = {lv.backdrop,      lv.introBackdrop,  lv.clouds,       lv.buildings, lv.trees,
                             lv.moon,          lv.leftTree,       lv.rightTree,    lv.tunnel,    lv.pitFloor,
                             lv.leftWall.wall, lv.rightWall.wall, lv.leftLedges[1]};
  for (const Obj& o : bottomToTop) {
    if (o) lv.engine.display.insert(layer, o);
  }
}

}  // namespace game::battle
