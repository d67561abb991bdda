#pragma once
#include "battle/level_list.h"
#include "engine/display.h"

namespace game::battle {

class Level;

// One side of the tunnel's wall: the wall, the rubble it gives way to, the
// five fragments of the broken wall (numbered 1 to 5) and the post, which is
// cut down to its stub.
struct WallSide {
  eng::Obj wall, rubble;
  List<eng::Obj> fragments;
  eng::Obj stub, post;
};

// The tags the collision handler tells the wall bodies of each side by (the
// pit floor counts with the right side's wall).
inline constexpr const char* kLeftWallTag = "WallOneColi";
inline constexpr const char* kRightWallTag = "WallTwoColi";

// Builds every object of the stage in its drawing order: the scenery, the
// tunnel and its walls, the fragments, the pit floor, blocks and steps, the
// bullets, the gunman, the controls, the markers, the ledges, the carriers,
// the intro picture and the effect sprites. `BuildStageLayers` then moves the
// back layers into the scene's own layer, beneath everything.
void buildScenery(Level& level);
void buildStage(Level& level);
void buildShotsAndGunman(Level& level);
void buildControlsAndLedges(Level& level);
void buildCarriers(Level& level);
void buildEffects(Level& level);
void buildStageLayers(Level& level);

}  // namespace game::battle
