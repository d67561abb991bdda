#pragma once

namespace game::battle {

// A scenery layer's art and place (x, y relative to cx, cy; edge-relative
// places are worked out by the stage builder).
struct Layer {
  const char* image;
  double dx, dy;
};

// One leg of the cloud drift: `delay` after the run starts, the clouds' x
// moves to `toX` over `time` ms.
struct CloudLeg {
  int delay;
  double toX;
  int time;
};

// The values in which the Easy and the Hard level differ, and nothing else.
struct Profile {
  const char* scene;  // "level1" or "level2"
  int targetDiamonds;
  // The energy a second drains and a bomb hit costs, out of a full bar of 94:
  // Easy forgives one hit for a player who wins late, never two.
  double energyDrain;
  double bombDamage;
  const char* reloadScene;
  const char* leaderboardId;
  const char* winPanelImage;
  CloudLeg cloudLeg1, cloudLeg2;
  const char* backdrop;
  Layer clouds, buildings, trees;
  const char* leftTree;
  bool leftTreeAtEdge;  // at (L+20, cy-50) rather than (cx, cy-50)
  bool rightTreeVisible;
};

extern const Profile kEasy;
extern const Profile kHard;

// What the level starts by itself. The battle levels start everything; the
// guided tour runs the same stage with most of it left off.
struct StartSwitches {
  bool writesTourFlag = true;  // clears the first-run flag when fully shown
  bool ambience = true;        // music, roar, footsteps, panting
  bool introPicture = true;    // the intro picture and its crossfade into the backdrop
  bool roundStart = true;      // spawners, loops, sliding blocks and the timeline at 4000 ms
  bool carriers = true;        // carrier cycle and bomb hit check at 22000 ms
  bool energyAndClock = true;  // the two one-second ticks from the fully-shown moment
};

// How the round's parts behave beyond the profile. The battle levels keep
// the defaults; the guided tour plays a quieter round of its own.
struct RoundRules {
  bool streamRewards = true;   // 10 diamonds a left-stream kill, 15 a right one; else 10 for every kill
  bool submitsScore = true;    // a win sends the clock to the leaderboard
  bool roundEndSounds = true;  // fanfare and fire crackers at a win, the laugh at a loss
  bool levelPauseMenu = true;  // reload and menu of the pause menu as on the levels; else the tour's own
};

}  // namespace game::battle
