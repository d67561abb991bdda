#pragma once
#include <algorithm>

namespace game::battle {

// How a round stands. It ends once: won or lost, never both, never again.
enum class Outcome { Playing, Won, Lost };

// The numbers a round is made of and the rules that change them: diamonds,
// energy, the round clock, the game second, the outcome and the pause.
// The level owns one; the HUD only draws it, the end only reads it.
class Round {
public:
  static constexpr double kFullEnergy = 94;
  static constexpr int kDecayPerSecond = 10;

  Round(int targetDiamonds, double drainPerSecond) : target_(targetDiamonds), drain_(drainPerSecond) {}

  int diamonds() const { return diamonds_; }
  int target() const { return target_; }
  double energy() const { return energy_; }
  int clockSeconds() const { return clockSeconds_; }
  int energyTicks() const { return energyTicks_; }
  Outcome outcome() const { return outcome_; }
  bool ended() const { return outcome_ != Outcome::Playing; }

  // A kill pays its reward while the count is still below the target.
  void addKill(int reward) {
    if (diamonds_ < target_) addDiamonds(reward);
  }
  // Neither count goes below zero: a bomb on an almost empty bar empties it,
  // and the decay stops at no diamonds.
  void addDiamonds(int diamonds) { diamonds_ = std::max(diamonds_ + diamonds, 0); }
  void hit(double damage) { setEnergy(energy_ - damage); }
  void setEnergy(double energy) { energy_ = std::max(energy, 0.0); }

  // The one-second ticks: the energy drain (and the diamonds' decay once the
  // timeline has begun it), and the round clock.
  void energyTick() {
    ++energyTicks_;
    if (energy_ >= 0) hit(drain_);
    if (diamondDecay) addDiamonds(-kDecayPerSecond);
  }
  void clockTick() { ++clockSeconds_; }

  // What the numbers decide now: a spent gunman loses before a full count wins.
  Outcome due() const {
    if (energy_ < 1) return Outcome::Lost;
    if (diamonds_ >= target_) return Outcome::Won;
    return Outcome::Playing;
  }
  // Ends the round with that outcome; false when it has already ended (or
  // nothing is decided). A win starts the energy tick count again.
  bool end(Outcome outcome) {
    if (ended() || outcome == Outcome::Playing) return false;
    outcome_ = outcome;
    if (outcome == Outcome::Won) energyTicks_ = 0;
    return true;
  }

  int gameSecond = 0;         // the timeline's second, counted from the round start
  bool diamondDecay = false;  // from game second 90 the diamonds drain
  bool paused = false;        // behind the pause menu or the quit prompt

private:
  int target_;
  double drain_;
  int diamonds_ = 0;
  double energy_ = kFullEnergy;
  int clockSeconds_ = 0;
  int energyTicks_ = 0;
  Outcome outcome_ = Outcome::Playing;
};

}  // namespace game::battle
