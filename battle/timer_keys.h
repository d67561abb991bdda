#pragma once

namespace game::battle::timer_key {

// The level's timers by the keys the dumps publish them under.
// clang-format off
inline constexpr const char* kRoundTick     = "TimerOne";                  // counts the seconds from the round start
inline constexpr const char* kTimelineTick  = "GameTimerMains";            // the battle timeline, every second
inline constexpr const char* kEnergyTick    = "PowerPlayActiveCountDown";  // the energy drain, every second
inline constexpr const char* kClockTick     = "MaintimeLineCounterDown";   // the round clock, every second
inline constexpr const char* kCarrierCycle  = "bombacttim";
inline constexpr const char* kBombHitCheck  = "bombacttimtwo";
inline constexpr const char* kFootsteps     = "monsterftloop";             // the monsters' footsteps, every 10 s
inline constexpr const char* kGunLoop       = "gunlooptimer";              // the gunshot sound, every 100 ms
inline constexpr const char* kTracerFlight  = "FireShootOne";              // both legs of the tracer
inline constexpr const char* kRightShotOut  = "ShotingtimrsOne";           // the right bullet's outward leg
inline constexpr const char* kRightShotBack = "Shotingtimrstwo";           // and its return
inline constexpr const char* kLeftShotOut   = "ShotingtimrsTwonty";        // the left bullet's outward leg
inline constexpr const char* kLeftShotBack  = "ShotingtimrsTwntyOne";      // and its return
inline constexpr const char* kTreesOut      = "backmovetimerssetone";      // the trees drift left
inline constexpr const char* kTreesBack     = "backmovetimerssetwo";       // and back right
inline constexpr const char* kMoonOut       = "backmovetimerssetree";      // the moon drifts right
inline constexpr const char* kMoonBack      = "backmovetimerssetfour";     // and back left
inline constexpr const char* kCloudsOut     = "backmovetimersseFive";      // the first leg of the cloud drift
inline constexpr const char* kCloudsBack    = "backmovetimerssetSix";      // and the second
// clang-format on

// The slots of the round's first timers.
inline constexpr int kBombHitCheckStartSlot = 23;  // the bomb hit check at 22000 ms after show
inline constexpr int kCarrierCycleStartSlot = 24;  // the carrier cycle at 22000 ms after create
inline constexpr int kRoundStartSlot = 25;         // the round start at 4000 ms after create

}  // namespace game::battle::timer_key
