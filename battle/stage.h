#pragma once

namespace game::battle {

class Level;

// Builds every object of the stage in its drawing order: the scenery, the
// tunnel and its walls, the fragments, the pit floor, blocks and steps, the
// bullets, the gunman, the controls, the markers, the ledges, the carriers,
// the intro picture and the effect sprites. `BuildStageLayers` then moves the
// back layers into the scene's own layer, beneath everything.
void BuildScenery(Level& level);
void BuildStage(Level& level);
void BuildShotsAndGunman(Level& level);
void BuildControlsAndLedges(Level& level);
void BuildCarriers(Level& level);
void BuildEffects(Level& level);
void BuildStageLayers(Level& level);

}  // namespace game::battle
