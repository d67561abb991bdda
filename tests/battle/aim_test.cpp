#include <string>
#include <tuple>
#include <vector>

#include "level_fixture.h"

namespace battletest {
namespace {

using eng::TouchPhase;
using game::battle::Level;
constexpr double cx = Level::cx, cy = Level::cy;

struct Shape {
  int w, h;
};
// The standard screen, where R is 480, and a wide one, where R is about 581.
const Shape kShapes[] = {{960, 640}, {1280, 600}};

// Drives the knob: a grab at its centre (so the grab offset is 0), then one
// move event per entry, each an offset from R.
class KnobTest : public LevelTest {
protected:
  void grab() { touch(TouchPhase::Began, level().R - 50, level().B - 20); }
  void moveTo(double dx) { touch(TouchPhase::Moved, level().R + dx, level().B - 20); }
  void let_go() { touch(TouchPhase::Ended, level().aimKnob->x, level().B - 20); }
  void sweep(const std::vector<double>& moves) {
    grab();
    for (double dx : moves) moveTo(dx);
  }
};

std::vector<double> operator+(std::vector<double> a, const std::vector<double>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// What the aim looks like after the finger has moved through these places:
// the knob follows one unit of travel at a time, each unit a step of the aim
// rules, whatever the events between. Offsets are from R (knob), cx (x) and
// cy (y); `shown` is the one visible marker, or '-'; `turn` is the rotation
// of head, gun and flash.
struct Aim {
  double knob;
  double leftY, topX, rightY;
  char shown;
  int pose;
  double tracer;
  int facing, side;
  double targetX, targetY;
  double flashY;
  double headX, gunX, turn;
};

struct AimCase {
  const char* name;
  std::vector<double> moves;
  Aim aim;
};

// Into the left zone at its left end, then one step up from cy+130.
const std::vector<double> kLeftLow = {-174, -173, -165};
// Into the top zone from the left: the top marker starts at cx-160.
const std::vector<double> kTopFromLeft = {-150, -141, -142, -142};

// clang-format off
const AimCase kCases[] = {
  // The first unit compares with lastKnobX 0: a move to the right.
  {"FirstMoveInRightZone", {-60},
   {-60, 20, 160, 60, 'R', 8, 150, 1, 1, 310, -40, 99, -40, -31, -20}},
  {"FirstMoveInTopZoneStepsBeyondRange", {-75},
   {-75, 15, 150, 15, 'T', 6, 130, 1, 1, 200, -105, 99, -40, -31, -20}},
  {"FirstMoveBeyondTheLeftEndIsClamped", {-300},
   {-174, 135, -160, 15, 'L', 1, 0, 2, 2, -310, 85, 113, 40, 31, 0}},
  {"HalfAUnitWaitsForTheNextEvent", {-143.5},
   {-143, 15, -160, 15, 'T', 3, 40, 2, 2, -210, -105, 99, 40, 31, 20}},
  {"HalfAUnitWaitsInTheRightZone", {-73.5},
   {-73, 20, 160, 15, 'R', 8, 150, 1, 1, 310, -85, 99, -40, -31, -20}},
  // A finger that moves up and down in one place carries the knob nowhere.
  {"ARepeatedPlaceInTheRightZoneMovesNothing", {-60, -60, -60},
   {-60, 20, 160, 60, 'R', 8, 150, 1, 1, 310, -40, 99, -40, -31, -20}},
  {"ARepeatedPlaceInTheLeftZoneMovesNothing", {-150, -155, -155, -155},
   {-155, 75, -160, 15, 'L', 1, 0, 2, 2, -310, 25, 113, 40, 31, 0}},
  // Left zone: moving left is followed at once; the first move right only turns the latch.
  {"LeftZoneFirstMoveRightOnlyTurnsTheLatch", kLeftLow + std::vector<double>{-166, -165},
   {-165, 100, -160, 15, 'L', 1, 0, 2, 2, -310, 50, 99, 40, 31, 0}},
  {"LeftZoneSecondMoveRightRises", kLeftLow + std::vector<double>{-166, -165, -164},
   {-164, 95, -160, 15, 'L', 1, 0, 2, 2, -310, 45, 113, 40, 31, 0}},
  // The left end puts the marker back at cy+130 before the falling step.
  {"FallingStepAtTheLeftEnd", {-170, -174},
   {-174, 135, -160, 15, 'L', 1, 0, 2, 2, -310, 85, 113, 40, 31, 0}},
  // Top zone: moving right is followed at once, the first move left only turns the latch.
  {"TopZoneLeftwardStepAfterTheTurn", kTopFromLeft,
   {-142, 15, -145, 15, 'T', 3, 40, 2, 2, -195, -100, 99, 40, 31, 20}},
  {"TopMarkerHiddenBeyondItsLeftLimit", kTopFromLeft + std::vector<double>{-142, -142, -142},
   {-142, 15, -145, 15, 'T', 3, 40, 2, 2, -195, -100, 99, 40, 31, 20}},
  {"TopMarkerShownAgainRightOfMiddle", kTopFromLeft + std::vector<double>{-142, -142, -142, -100, -101},
   {-101, 15, 30, 15, 'T', 5, 115, 1, 1, 80, -100, 99, -40, -31, -20}},
  {"TopMarkerStaysHiddenLeftOfMiddle", kTopFromLeft + std::vector<double>{-142, -142, -142, -141, -142},
   {-142, 15, -155, 15, 'T', 3, 40, 2, 2, -205, -100, 99, 40, 31, 20}},
  // The centre band: straight up, facing right, pose and bullet side kept.
  {"CentreBandKeepsPoseAndBulletSide", {-150, -108},
   {-108, 15, 0, 15, 'T', 5, 115, 1, 2, 0, -100, 99, -40, -31, -20}},
  // R-54 and R-51 set the target; a step that moves the marker replaces it.
  {"RightEndStepReplacesTheTarget", {-50},
   {-50, 20, 160, 100, 'R', 8, 200, 1, 1, 160, 100, 113, -40, -31, 0}},
  {"RightEndWithTheMarkerAtItsLowLimit", {-60, -60, -60, -60, -60, -60, -60, -50},
   {-50, 20, 160, 105, 'R', 7, 180, 1, 1, 310, 5, 113, -40, -31, 0}},
  {"NearRightEndLevelWithTheMarker", {-54, -60, -54},
   {-54, 20, 160, 85, 'R', 7, 180, 1, 1, 310, -15, 113, -40, -31, 0}},
  {"R51WithTheMarkerAtItsHighLimit", {-80, -50, -51, -51},
   {-51, 15, 160, 125, 'R', 7, 200, 1, 1, 310, 25, 113, -40, -31, 0}},
  {"BeyondTheRightEndIsClamped", {-60, 40},
   {-50, 20, 160, 105, 'R', 7, 180, 1, 1, 310, 5, 113, -40, -31, 0}},
};
// clang-format on

class AimTable : public KnobTest, public ::testing::WithParamInterface<std::tuple<Shape, AimCase>> {};

TEST_P(AimTable, MoveEventsSetTheAim) {
  const auto& [shape, c] = GetParam();
  start("level1", shape.w, shape.h);
  sweep(c.moves);
  const Level& lv = level();
  const Aim& a = c.aim;
  EXPECT_DOUBLE_EQ(lv.aimKnob->x, lv.R + a.knob);
  EXPECT_EQ(lv.leftAimMarker->y, cy + a.leftY);
  EXPECT_EQ(lv.topAimMarker->x, cx + a.topX);
  EXPECT_EQ(lv.rightAimMarker->y, cy + a.rightY);
  EXPECT_EQ(lv.leftAimMarker->x, cx - 160);
  EXPECT_EQ(lv.rightAimMarker->x, cx + 160);
  const std::string shown = std::string(lv.leftAimMarker->alpha == 1 ? "L" : "") +
                            (lv.topAimMarker->alpha == 1 ? "T" : "") + (lv.rightAimMarker->alpha == 1 ? "R" : "");
  EXPECT_EQ(shown, a.shown == '-' ? "" : std::string(1, a.shown));
  EXPECT_EQ(lv.aimPose, a.pose);
  EXPECT_EQ(lv.tracer.find(1)->get()->rotation, a.tracer);
  EXPECT_EQ(lv.facing, a.facing);
  for (const auto& o : {lv.gunmanHead, lv.gunmanBody, lv.gunmanGun, lv.muzzleFlash})
    EXPECT_EQ(o->xScale, a.facing == 1 ? 1 : -1) << o->name;
  EXPECT_EQ(lv.bulletSide, a.side);
  EXPECT_EQ(lv.shotTargetX, cx + a.targetX);
  EXPECT_EQ(lv.shotTargetY, cy + a.targetY);
  EXPECT_EQ(lv.muzzleFlash->y, cy + a.flashY);
  EXPECT_EQ(lv.gunmanHead->x, cx + a.headX);
  EXPECT_EQ(lv.gunmanBody->x, cx + a.headX);
  EXPECT_EQ(lv.gunmanGun->x, cx + a.gunX);
  EXPECT_EQ(lv.muzzleFlash->x, a.facing == 1 ? cx + 10 : cx - 10);
  for (const auto& o : {lv.gunmanHead, lv.gunmanGun, lv.muzzleFlash}) EXPECT_EQ(o->rotation, a.turn) << o->name;
  EXPECT_FALSE(lv.firing);
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Shape, AimCase>>& info) {
  const Shape& shape = std::get<0>(info.param);
  return std::string(std::get<1>(info.param).name) + "_" + std::to_string(shape.w) + "x" + std::to_string(shape.h);
}

INSTANTIATE_TEST_SUITE_P(Knob, AimTable, ::testing::Combine(::testing::ValuesIn(kShapes), ::testing::ValuesIn(kCases)),
                         CaseName);

// Consecutive poses with repeats folded.
std::vector<int> folded(const std::vector<int>& poses) {
  std::vector<int> out;
  for (int p : poses) {
    if (out.empty() || out.back() != p) out.push_back(p);
  }
  return out;
}

// One knob event per unit of travel, from the left end to the right end and
// back: the aim goes low-left, up the left side, over the top and down the
// right side, then all the way back.
TEST_F(KnobTest, SweepingTheKnobCarriesTheAimAroundTheGunman) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
    if (engine) TearDown();
    start("level1", shape.w, shape.h);
    const Level& lv = level();
    struct Seen {
      double knob;
      int pose, facing, side;
      double tx, ty;
    };
    std::vector<Seen> forth, back;
    grab();
    moveTo(-174);  // to the left end first, through every zone
    for (int dx = -173; dx <= -50; ++dx) {
      moveTo(dx);
      forth.push_back({double(dx), lv.aimPose, lv.facing, lv.bulletSide, lv.shotTargetX - cx, lv.shotTargetY - cy});
    }
    for (int dx = -51; dx >= -174; --dx) {
      moveTo(dx);
      back.push_back({double(dx), lv.aimPose, lv.facing, lv.bulletSide, lv.shotTargetX - cx, lv.shotTargetY - cy});
    }
    auto poses = [](const std::vector<Seen>& seen) {
      std::vector<int> p;
      for (const Seen& s : seen) p.push_back(s.pose);
      return folded(p);
    };
    EXPECT_EQ(poses(forth), (std::vector<int>{1, 2, 3, 4, 5, 6, 8, 7}));
    EXPECT_EQ(poses(back), (std::vector<int>{7, 8, 6, 5, 4, 3, 2, 1}));

    // The target: low left, rising; over the top, left to right; down the right.
    const Seen* prev = nullptr;
    for (const Seen& s : forth) {
      SCOPED_TRACE("forth at R" + std::to_string(int(s.knob)));
      if (s.knob <= -144) {
        EXPECT_EQ(s.tx, -310);
        EXPECT_EQ(s.side, 2);
        EXPECT_EQ(s.facing, 2);
        if (prev && s.knob > -172) EXPECT_LE(s.ty, prev->ty);
      } else if (s.knob <= -74) {
        EXPECT_EQ(s.ty, -100);
        if (prev && prev->knob >= -143) EXPECT_GE(s.tx, prev->tx);
      } else if (s.knob > -73) {  // the first unit into the right zone only turns its latch
        EXPECT_EQ(s.tx, 310);
        EXPECT_EQ(s.side, 1);
        EXPECT_EQ(s.facing, 1);
        if (prev && prev->knob >= -73 && s.knob < -51) EXPECT_GE(s.ty, prev->ty);
      }
      prev = &s;
    }
    EXPECT_EQ(forth.back().ty, 30) << "the right end aims low right";
    EXPECT_EQ(back.back().ty, 85) << "the left end aims low left";
  }
}

TEST_F(KnobTest, AGrabWithoutAMoveOnlyStopsTheShooting) {
  start();
  Level& lv = level();
  grab();
  EXPECT_FALSE(lv.firing);
  EXPECT_EQ(lv.aimKnob->parent()->children().back(), lv.aimKnob) << "the knob is raised above everything";
  EXPECT_EQ(engine->input.focus(0), lv.aimKnob.get());
  let_go();
  EXPECT_EQ(lv.aimKnob->x, lv.R - 50);
  EXPECT_EQ(lv.aimPose, 8);
  EXPECT_EQ(lv.shotTargetX, cx + 160);
  EXPECT_EQ(lv.shotTargetY, cy + 100);
  EXPECT_EQ(lv.aim.lastKnobX, 0);
  EXPECT_EQ(lv.rightAimMarker->y, cy + 100);
}

TEST_F(KnobTest, OnlyTheGrabbingTouchMovesTheKnobWhereverTheFingerGoes) {
  start("level1", 1280, 600);
  Level& lv = level();
  // A touch that began elsewhere and slides over the knob moves nothing.
  touch(TouchPhase::Began, cx, cy, 3);
  touch(TouchPhase::Moved, lv.R - 60, lv.B - 20, 3);
  touch(TouchPhase::Ended, lv.R - 60, lv.B - 20, 3);
  EXPECT_EQ(lv.aimKnob->x, lv.R - 50);
  EXPECT_EQ(lv.rightAimMarker->y, cy + 100);

  // Grabbed 10 units right of its centre, the knob keeps that offset, even
  // with the finger high above the track.
  touch(TouchPhase::Began, lv.R - 40, lv.B - 20, 1);
  touch(TouchPhase::Moved, lv.R - 50, lv.T + 10, 1);
  EXPECT_DOUBLE_EQ(lv.aimKnob->x, lv.R - 60);
  EXPECT_EQ(lv.rightAimMarker->y, cy + 60) << "ten units of travel, as a drag from the centre to R-60";
}

// The same drag (the knob from R-50 to R-90 in a second) gives one aim
// whatever the device's event rate, and no shown marker ever leaves the screen.
TEST_F(KnobTest, TheAimFollowsTheDragNotTheEventRate) {
  struct Result {
    int pose;
    double leftY, topX, rightY;
  };
  std::vector<Result> results;
  for (const int events : {10, 60, 240, 1000}) {
    SCOPED_TRACE(std::to_string(events) + " move events");
    start("level1");
    Level& lv = level();
    grab();
    for (int i = 1; i <= events; ++i) {
      moveTo(-50 - 40.0 * i / events);
      for (const eng::Obj& m : {lv.leftAimMarker, lv.topAimMarker, lv.rightAimMarker}) {
        if (m->alpha == 0) continue;
        EXPECT_GE(m->x, lv.L) << m->name;
        EXPECT_LE(m->x, lv.R) << m->name;
        EXPECT_GE(m->y, lv.T) << m->name;
        EXPECT_LE(m->y, lv.B) << m->name;
      }
    }
    let_go();
    EXPECT_DOUBLE_EQ(lv.aimKnob->x, lv.R - 90);
    results.push_back({lv.aimPose, lv.leftAimMarker->y, lv.topAimMarker->x, lv.rightAimMarker->y});
    TearDown();
  }
  for (const Result& r : results) {
    EXPECT_EQ(r.pose, results[0].pose);
    EXPECT_EQ(r.leftY, results[0].leftY);
    EXPECT_EQ(r.topX, results[0].topX);
    EXPECT_EQ(r.rightY, results[0].rightY);
  }
  EXPECT_EQ(results[0].pose, 5) << "over the top, near right";
}

// A live resize moves the knob's travel and its last accepted place with the
// right edge; before the first move there is no last place to move.
TEST_F(KnobTest, TheKnobsLastPlaceFollowsTheRightEdgeThroughAResize) {
  for (const bool movedFirst : {true, false}) {
    SCOPED_TRACE(movedFirst ? "moved first" : "never moved");
    start("level1");
    Level& lv = level();
    if (movedFirst) {
      sweep({-55, -60, -65});
      let_go();
    }
    const double before = lv.aim.lastKnobX == 0 ? 0 : lv.aim.lastKnobX - lv.R;
    engine->resize(1280, 400);
    ASSERT_GT(lv.R, 480);
    EXPECT_DOUBLE_EQ(lv.aim.knobMinX, lv.R - 174);
    EXPECT_DOUBLE_EQ(lv.aim.knobMaxX, lv.R - 50);
    if (movedFirst) {
      EXPECT_DOUBLE_EQ(lv.aim.lastKnobX - lv.R, before);
      EXPECT_DOUBLE_EQ(lv.aimKnob->x - lv.R, -65) << "the knob itself moved with the edge";
    } else {
      EXPECT_EQ(lv.aim.lastKnobX, 0);
    }
    TearDown();
  }
}

// The pose at each edge of each band, and just outside the bands.
TEST(PoseBands, EachEdgeGivesItsBandsPose) {
  using game::battle::AimMarker;
  struct Case {
    AimMarker marker;
    double offset;
    int pose;  // 0: no band
    double rotation;
  };
  // clang-format off
  const Case cases[] = {
    {AimMarker::Left, 19, 0, 0},     {AimMarker::Left, 20, 2, 16},    {AimMarker::Left, 69, 2, 16},
    {AimMarker::Left, 69.5, 0, 0},   {AimMarker::Left, 70, 1, 0},     {AimMarker::Left, 135, 1, 0},
    {AimMarker::Left, 136, 0, 0},
    {AimMarker::Top, -161, 0, 0},    {AimMarker::Top, -160, 3, 40},   {AimMarker::Top, -80, 3, 40},
    {AimMarker::Top, -79, 4, 60},    {AimMarker::Top, -1, 4, 60},     {AimMarker::Top, 0, 5, 115},
    {AimMarker::Top, 79, 5, 115},    {AimMarker::Top, 80, 6, 130},    {AimMarker::Top, 160, 6, 130},
    {AimMarker::Top, 161, 0, 0},
    {AimMarker::Right, 19, 0, 0},    {AimMarker::Right, 20, 8, 150},  {AimMarker::Right, 69, 8, 150},
    {AimMarker::Right, 70, 7, 180},  {AimMarker::Right, 123, 7, 180}, {AimMarker::Right, 124, 7, 200},
    {AimMarker::Right, 135, 7, 200}, {AimMarker::Right, 136, 0, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.marker)) + " at " + std::to_string(c.offset));
    const auto choice = game::battle::poseAt(c.marker, c.offset);
    ASSERT_EQ(choice.has_value(), c.pose != 0);
    if (!choice) continue;
    EXPECT_EQ(choice->pose, c.pose);
    EXPECT_EQ(choice->tracerRotation, c.rotation);
  }
}

}  // namespace
}  // namespace battletest
