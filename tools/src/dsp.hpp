// Small building blocks of the sound synthesizer.
#pragma once

#include <cmath>
#include <vector>

#include "audio.hpp"
#include "common.hpp"

namespace tg {

constexpr double kTau = 6.283185307179586;

inline double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }
inline size_t at(double seconds) { return size_t(std::llround(std::max(0.0, seconds) * kRate)); }

// Band-limited sawtooth and square by polyBLEP, with a running phase.
struct Osc {
  double phase = 0;
  static double blep(double t, double dt) {
    if (t < dt) {
      t /= dt;
      return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
      t = (t - 1) / dt;
      return t * t + t + t + 1;
    }
    return 0;
  }
  double saw(double hz) {
    double dt = hz / kRate, v = 2 * phase - 1 - blep(phase, dt);
    advance(dt);
    return v;
  }
  double square(double hz) {
    double dt = hz / kRate;
    double v = (phase < 0.5 ? 1 : -1) + blep(phase, dt) - blep(std::fmod(phase + 0.5, 1.0), dt);
    advance(dt);
    return v;
  }
  double sine(double hz) {
    double v = std::sin(kTau * phase);
    advance(hz / kRate);
    return v;
  }
  void advance(double dt) {
    phase += dt;
    phase -= std::floor(phase);
  }
};

// Chamberlin state-variable filter: low, band and high pass at once.
struct Svf {
  double low = 0, band = 0;
  double lp(double x, double hz, double q = 0.7) {
    step(x, hz, q);
    return low;
  }
  double bp(double x, double hz, double q = 0.7) {
    step(x, hz, q);
    return band;
  }
  double hp(double x, double hz, double q = 0.7) {
    step(x, hz, q);
    return x - low - band / q;
  }
  void step(double x, double hz, double q) {
    // Run at twice the sample rate, which keeps it stable up to high cut-offs.
    double f = 2 * std::sin(kPi() * std::min(hz, kRate * 0.45) / (2.0 * kRate));
    double damp = 1.0 / q;
    for (int i = 0; i < 2; ++i) {
      low += f * band;
      double high = x - low - damp * band;
      band += f * high;
    }
  }
  static constexpr double kPi() { return 3.14159265358979323846; }
};

inline double envAD(double t, double attack, double decay) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

// Adds `src` into `dst` (same channel count) at frame `offset`.
void mixInto(Sound& dst, const Sound& src, size_t offset, double gain, double pan = 0);
// Folds everything past `frames` back onto the start, so the buffer loops
// without a seam: the tails of the last notes ring on into the first ones.
void foldLoop(Sound& s, size_t frames);
// Schroeder reverb, wet signal added to the input.
void reverb(Sound& s, double wet, double room, double damp = 0.4);
// Scales to the given peak, with a soft limit on the loudest peaks.
void normalize(Sound& s, double peak);
void fadeEdges(Sound& s, double inSeconds, double outSeconds);
Sound silence(double seconds, int channels);

}  // namespace tg
