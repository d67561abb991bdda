// tg-synth: every sound of Tunnel Gunner, synthesized from nothing but
// oscillators, noise, filters and envelopes. Usage: tg-synth <sound> <out>
// (.wav or .mp3 by the file's extension). Same input, same samples.
#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "audio.hpp"
#include "dsp.hpp"

using namespace tg;

namespace {

// --------------------------------------------------------------- voices
// Each voice renders one mono note or hit into its own buffer.
using Voice = std::function<double(double t, size_t i)>;

// Calls v once per frame, in order from t = 0. The voices rely on that: their oscillators and
// filters carry state from one sample to the next, so samples can't be skipped or computed out of
// order. Time is derived from i each time, so rounding errors don't add up.
Sound render(double seconds, const Voice& v) {
  Sound s = silence(seconds, 1);
  for (size_t i = 0; i < s.frames(); ++i) s.data[i] = float(v(double(i) / kRate, i));
  return s;
}

// The pitch drops from 155 Hz towards 45 Hz with a time constant of 35 ms. The second envelope has
// no oscillator under it: it is a bare pulse that gives the beater's click.
Sound kick(double level = 1) {
  Osc o;
  return render(0.45, [&](double t, size_t) {
    double hz = 45 + 110 * std::exp(-t / 0.035);
    return level * (o.sine(hz) * envAD(t, 0.002, 0.16) + 0.3 * envAD(t, 0.001, 0.004));
  });
}

// Band-passed noise makes the rattle and a sine sliding down from 190 Hz the body. Each sample
// advances the caller's rng, so adding, removing or reordering noisy hits changes the noise of the
// later ones that share the generator.
Sound snare(Rng& rng, double level = 1) {
  Osc o;
  Svf f;
  return render(0.3, [&](double t, size_t) {
    double n = f.bp(rng.range(-1, 1), 3200, 0.6);
    return level * (0.9 * n * envAD(t, 0.001, 0.07) + 0.45 * o.sine(190 - 30 * t) * envAD(t, 0.001, 0.05));
  });
}

// The buffer is five times the decay, so a decay of 0.03 gives a hit of 0.15 s.
Sound hat(Rng& rng, double level, double decay) {
  Svf f;
  return render(decay * 5,
                [&](double t, size_t) { return level * f.hp(rng.range(-1, 1), 8000, 0.8) * envAD(t, 0.0005, decay); });
}

Sound crash(Rng& rng, double level) {
  Svf f;
  return render(2.2,
                [&](double t, size_t) { return level * f.hp(rng.range(-1, 1), 5000, 0.5) * envAD(t, 0.002, 0.6); });
}

// pitch scales the whole sweep of the skin, 120 down to 70 Hz at 1 and 192 down to 112 Hz at 1.6.
// The noise of the stroke stays the same at any pitch.
Sound taiko(Rng& rng, double level, double pitch = 1) {
  Osc o;
  Svf f;
  return render(0.9, [&](double t, size_t) {
    double hz = pitch * (70 + 50 * std::exp(-t / 0.05));
    return level * (o.sine(hz) * envAD(t, 0.003, 0.28) + 0.35 * f.lp(rng.range(-1, 1), 900) * envAD(t, 0.001, 0.05));
  });
}

// Detuned saws through a filter that opens with the note: strings, brass,
// bass and leads are all this voice with different settings.
struct SawVoice {
  // The songs fill these fields by position, so inserting or reordering one silently changes their
  // instruments; a new field belongs at the end.
  int saws = 3;
  // detune is the full spread between the outermost saws in semitones; attack, release and
  // cutDecay are in seconds, cutoff and envCut in Hz.
  double detune = 0.12, attack = 0.01, release = 0.2, cutoff = 1200, envCut = 2000, cutDecay = 0.3;
  double q = 0.9, vibrato = 0, drive = 0, square = 0;
};

// seconds is the time until the release begins, not the length of the result: four release times
// are added, by which the level has fallen to e^-4, about 2%. The filter starts at cutoff + envCut
// and closes towards cutoff.
Sound sawNote(const SawVoice& v, double note, double seconds, double level) {
  std::vector<Osc> oscs(size_t(v.saws));
  // Spreads the starting phases evenly, 0, 1/3 and 2/3 for three saws, so their jumps don't
  // coincide at the onset.
  for (size_t k = 0; k < oscs.size(); ++k) oscs[k].phase = double(k) / oscs.size();
  Osc lfo, sq;
  Svf f;
  double total = seconds + v.release * 4;
  return render(total, [&](double t, size_t) {
    // The vibrato grows in over the first 0.3 s, so the onset of a note is steady and short notes
    // hardly waver.
    double hz = midiHz(note) * (1 + v.vibrato * lfo.sine(5.5) * std::min(1.0, t / 0.3));
    double x = 0;
    for (size_t k = 0; k < oscs.size(); ++k) {
      // Three saws with a detune of 0.12 get -0.06, 0 and +0.06 semitones. A single saw stays on
      // pitch, which also avoids dividing by zero.
      double d = oscs.size() == 1 ? 0 : (double(k) / (oscs.size() - 1) - 0.5) * v.detune;
      x += oscs[k].saw(hz * std::pow(2.0, d / 12));
    }
    // Averaging keeps the level independent of the number of saws; the square sounds an octave
    // below.
    x = x / oscs.size() + v.square * sq.square(hz * 0.5);
    // Dividing by tanh(drive) keeps an input of 1 at 1, so more drive thickens the quieter parts
    // rather than raising the peaks. At zero drive the division would be 0 / 0, hence the test.
    if (v.drive > 0) x = std::tanh(x * v.drive) / std::tanh(v.drive);
    double cut = v.cutoff + v.envCut * std::exp(-t / v.cutDecay);
    double amp = t < v.attack ? t / v.attack : 1.0;
    if (t > seconds) amp *= std::exp(-(t - seconds) / v.release);
    return level * amp * f.lp(x, cut, v.q);
  });
}

// Formant-filtered voiced sound: the roar, the laugh and the monster voice.
struct Vowel {
  // Centre frequencies in Hz for the three parallel band-pass filters in voiced, lowest first.
  double f1, f2, f3;
};
const Vowel kA{750, 1150, 2500}, kO{500, 850, 2400}, kU{350, 700, 2300}, kE{550, 1750, 2500}, kI{320, 2100, 2800};

// A saw with a sub-octave square and some breath noise runs through three parallel formant
// filters, each weaker than the one below it. pitch and vowel are asked again for every sample, so
// both can glide. Unlike in sawNote, the release lies inside seconds, and nothing is added after
// it.
Sound voiced(Rng& rng, double seconds, const std::function<double(double)>& pitch,
             const std::function<Vowel(double)>& vowel, double breath, double growl, double level, double attack = 0.02,
             double release = 0.08) {
  Osc src, sub, am;
  Svf f1, f2, f3, nf, top;
  return render(seconds, [&](double t, size_t) {
    double hz = pitch(t);
    // The growl modulates the amplitude at a rate tied to the pitch: a voice at 100 Hz is shaken
    // 52 times a second. At growl 0 both this and the sub-octave vanish.
    double g = 1 + growl * am.sine(hz * 0.25 + 27);
    double x = src.saw(hz) * g + 0.5 * growl * sub.square(hz * 0.5);
    x += breath * nf.bp(rng.range(-1, 1), 1500, 0.5);
    Vowel v = vowel(t);
    double y = f1.bp(x, v.f1, 6) * 1.0 + f2.bp(x, v.f2, 8) * 0.5 + f3.bp(x, v.f3, 10) * 0.12;
    double amp = std::min(1.0, t / attack) * std::min(1.0, std::max(0.0, seconds - t) / release);
    return level * amp * top.lp(y, 3200);
  });
}

// k = 0 gives a and k = 1 gives b; halfway from kA to kO is 625, 1000, 2450. k isn't clamped, so
// callers keep it within 0 to 1.
Vowel blend(Vowel a, Vowel b, double k) {
  return {a.f1 + (b.f1 - a.f1) * k, a.f2 + (b.f2 - a.f2) * k, a.f3 + (b.f3 - a.f3) * k};
}

// The cutoff glides from cutFrom towards cutTo with a time constant of 30% of the length, so it
// doesn't quite arrive: 6000 to 150 over 2.2 s ends near 359 Hz. decay shapes the loudness
// separately.
Sound noiseBurst(Rng& rng, double seconds, double cutFrom, double cutTo, double decay, double level) {
  Svf f;
  return render(seconds, [&](double t, size_t) {
    double cut = cutTo + (cutFrom - cutTo) * std::exp(-t / (seconds * 0.3));
    return level * f.lp(rng.range(-1, 1), cut, 0.7) * envAD(t, 0.002, decay);
  });
}

// The pitch falls with a fixed time constant of 0.15 s whatever the length, so a short boom is cut
// off on its way: 160 to 60 Hz over 0.12 s ends near 105 Hz.
Sound boom(double seconds, double hzFrom, double hzTo, double decay, double level) {
  Osc o;
  return render(seconds, [&](double t, size_t) {
    double hz = hzTo + (hzFrom - hzTo) * std::exp(-t / 0.15);
    return level * o.sine(hz) * envAD(t, 0.004, decay);
  });
}

// ------------------------------------------------------------- effects
Sound gunshot() {
  // Short and round: a thump, a band of noise and a click, with no long tail,
  // so ten a second stay a rhythm and not a roar.
  Rng rng(1);
  Sound s = silence(0.2, 1);
  mixInto(s, boom(0.12, 160, 60, 0.03, 0.8), 0, 1);
  Svf f, g;
  mixInto(s,
          render(0.16,
                 [&](double t, size_t) {
                   // The low-pass closes as the shot dies, from 4500 Hz to 1300 Hz at 0.16 s. A
                   // render longer than 0.225 s would push the cutoff below zero, so change the
                   // slope along with the length.
                   return g.lp(f.hp(rng.range(-1, 1), 500), 4500 - 20000 * t) * envAD(t, 0.0008, 0.025);
                 }),
          0, 0.9);
  Osc click;
  mixInto(s, render(0.01, [&](double t, size_t) { return click.sine(2400) * envAD(t, 0.0002, 0.002); }), 0, 0.3);
  fadeEdges(s, 0.0005, 0.03);
  normalize(s, 0.7);
  return s;
}

// The parts scale with seconds: the bomb, at 2.2 s and 45 Hz, sweeps from 112.5 Hz and scatters
// its crackle between 0.05 and 1.32 s. The seed fixes the noise and the crackle, so two explosions
// with different seeds differ in detail.
Sound explosion(uint32_t seed, double seconds, double boomHz, double level) {
  Rng rng(seed);
  Sound s = silence(seconds, 1);
  mixInto(s, boom(seconds, boomHz * 2.5, boomHz, seconds * 0.25, 1.0), 0, 1);
  mixInto(s, noiseBurst(rng, seconds, 6000, 150, seconds * 0.22, 1.0), 0, 0.9);
  // Debris crackle.
  for (int i = 0; i < 40; ++i) {
    double t = rng.range(0.05, seconds * 0.6);
    mixInto(s, noiseBurst(rng, 0.03, 4000, 1500, 0.006, rng.range(0.1, 0.4)), at(t), 1);
  }
  reverb(s, 0.6, 0.8);
  fadeEdges(s, 0.001, 0.3);
  normalize(s, level);
  return s;
}

Sound heavyBlast() {
  // A sonic boom's double crack (two pressure fronts), then a deep rumble.
  Rng rng(3);
  Sound s = silence(3.2, 1);
  // Two identical pulse shapes start 120 ms apart, far enough to be heard as separate cracks.
  for (double t0 : {0.0, 0.12}) {
    mixInto(s,
            render(0.05,
                   [&](double t, size_t) {
                     // The pressure flips sign at 20 ms, jumping from about +0.37 to -0.37; that
                     // edge gives each crack its bite.
                     return (t < 0.02 ? 1.0 : -1.0) * std::exp(-t / 0.02) +
                            0.3 * rng.range(-1, 1) * std::exp(-t / 0.01);
                   }),
            at(t0), 0.9);
  }
  mixInto(s, boom(3.0, 120, 32, 0.9, 1.0), 0, 1);
  mixInto(s, noiseBurst(rng, 3.0, 3000, 90, 0.7, 1.0), at(0.02), 0.8);
  for (int i = 0; i < 60; ++i)
    mixInto(s, noiseBurst(rng, 0.04, 3500, 1200, 0.008, rng.range(0.1, 0.35)), at(rng.range(0.1, 1.6)), 1);
  reverb(s, 0.7, 0.84);
  fadeEdges(s, 0.0005, 0.4);
  normalize(s, 0.95);
  return s;
}

// The pitch climbs from 85 to about 135 Hz at 1 s and returns to about 87, with a wobble of 6 Hz
// on top. The factor 3.1 is just under pi, so the sine completes its arch without going negative.
Sound dragonRoar() {
  Rng rng(4);
  Sound s = silence(3.6, 1);
  // The roar: a low, rough voice rising and falling, "a" opening to "o".
  Sound roar = voiced(
      rng, 2.0, [](double t) { return 85 + 50 * std::sin(std::min(t / 2.0, 1.0) * 3.1) + 6 * std::sin(t * 41); },
      [](double t) { return blend(kA, kO, std::min(1.0, t / 2.0)); }, 0.25, 0.9, 1.0, 0.15, 0.4);
  // The roar's release takes its last 0.4 s, so it starts to fade at 1.6 s, just where the fire
  // comes in. Move one and the other has to follow.
  mixInto(s, roar, 0, 1.0);
  // Then fire: a breathy whoosh with crackle.
  Svf f;
  mixInto(s,
          render(1.8,
                 [&](double t, size_t) {
                   // Rises over 0.25 s, holds until 0.6 s, then dies away; the max keeps the
                   // exponential at 1 until then.
                   double env = std::min(1.0, t / 0.25) * std::exp(-std::max(0.0, t - 0.6) / 0.45);
                   return f.bp(rng.range(-1, 1), 500 + 600 * std::sin(t * 2.0), 0.6) * env;
                 }),
          at(1.6), 0.9);
  for (int i = 0; i < 30; ++i)
    mixInto(s, noiseBurst(rng, 0.02, 5000, 2000, 0.004, rng.range(0.1, 0.3)), at(rng.range(1.7, 3.2)), 1);
  reverb(s, 0.35, 0.78);
  fadeEdges(s, 0.01, 0.3);
  normalize(s, 0.9);
  return s;
}

Sound screech() {
  Rng rng(5);
  Osc a, b, lfo;
  Svf f1, f2;
  Sound s = render(1.3, [&](double t, size_t) {
    // Climbs from 1300 to about 2035 Hz near the middle, then sinks to about 950 by the end, since
    // the linear term pulls the second half lower.
    double sweep = 1300 + 900 * std::sin(std::min(1.0, t / 1.1) * 3.1) - 300 * t;
    double hz = sweep * (1 + 0.04 * lfo.sine(23));
    // The ratio 1.503 sits slightly off a pure fifth, so the two oscillators beat against each
    // other and sound rough.
    double x = a.saw(hz) + 0.6 * b.square(hz * 1.503) + 0.2 * rng.range(-1, 1);
    double y = f1.bp(x, 2600, 4) + 0.7 * f2.bp(x, 4200, 5);
    // The 1.3 here must match the render length, or the fade ends early or is cut off.
    double env = std::min(1.0, t / 0.04) * std::min(1.0, (1.3 - t) / 0.3);
    return y * env;
  });
  reverb(s, 0.3, 0.7);
  normalize(s, 0.55);
  return s;
}

// "Ha... ha ha ha haaa": breathy onsets, falling pitch, a wide room.
Sound laughOf(uint32_t seed, double basePitch, int syllables, double spacing, double level) {
  Rng rng(seed);
  // The extra 1.5 s hold the long last syllable and the reverb. With six syllables at 0.26 s the
  // buffer is 3.06 s and the last voice ends at 1.93 s.
  Sound s = silence(spacing * syllables + 1.5, 1);
  for (int k = 0; k < syllables; ++k) {
    // The last syllable is drawn out to 0.6 s; the others fill 70% of their slot, 0.182 s at a
    // spacing of 0.26, which leaves a gap between them.
    double len = k == syllables - 1 ? 0.6 : spacing * 0.7;
    // Each syllable starts 5% of basePitch lower: at 120 the first of six begins at 150 Hz and the
    // last at 120.
    double p0 = basePitch * (1.25 - 0.05 * k);
    Sound h = noiseBurst(rng, 0.06, 2500, 1200, 0.03, 0.5);
    Sound v = voiced(
        rng, len, [&](double t) { return p0 * (1 - 0.25 * t / len) * (1 + 0.02 * std::sin(t * 40)); },
        [&](double t) { return blend(kA, kO, t / len); }, 0.35, 0.35, 1.0, 0.01, 0.05);
    mixInto(s, h, at(k * spacing), 1);
    // The voice enters 30 ms after the breath, which makes the "h" before the vowel.
    mixInto(s, v, at(k * spacing + 0.03), 1);
  }
  reverb(s, 0.55, 0.82);
  fadeEdges(s, 0.005, 0.4);
  normalize(s, level);
  return s;
}

Sound monsterVoice() {
  // Gibberish of a big monster: growled syllables over changing vowels.
  Rng rng(7);
  const Vowel vowels[] = {kO, kA, kU, kE, kA, kO, kI, kA};
  const double lens[] = {0.22, 0.3, 0.18, 0.26, 0.34, 0.2, 0.24, 0.5};
  Sound s = silence(3.2, 1);
  double t0 = 0.05;
  for (int k = 0; k < 8; ++k) {
    // Each syllable glides into the vowel that opens the next one, so the speech sounds connected;
    // the modulo wraps the last back to the first.
    Vowel a = vowels[k], b = vowels[(k + 1) % 8];
    double len = lens[k], pitch = 78 + 14 * std::sin(k * 1.7);
    Sound v = voiced(
        rng, len, [&](double t) { return pitch * (1 + 0.2 * std::sin(t / len * 3.1)); },
        [&](double t) { return blend(a, b, t / len); }, 0.25, 0.8, 1.0, 0.03, 0.06);
    mixInto(s, v, at(t0), 1);
    // The longer gap after the fourth syllable splits the line into two phrases. The last syllable
    // ends at 2.89 s, so longer syllables soon need a longer buffer.
    t0 += len + (k == 3 ? 0.25 : 0.05);
  }
  reverb(s, 0.3, 0.75);
  fadeEdges(s, 0.005, 0.3);
  normalize(s, 0.9);
  return s;
}

Sound footsteps() {
  Rng rng(8);
  Sound s = silence(3.2, 1);
  for (int k = 0; k < 5; ++k) {
    // The jitter of up to 20 ms keeps the walk from sounding mechanical. Thump, scrape and gravel
    // share this t, so one step stays together.
    double t = 0.1 + k * 0.6 + rng.range(-0.02, 0.02);
    mixInto(s, boom(0.6, 110, 42, 0.14, 1.0), at(t), 1);
    mixInto(s, noiseBurst(rng, 0.25, 900, 200, 0.05, 0.6), at(t), 1);
    // Gravel under the foot.
    for (int g = 0; g < 8; ++g)
      mixInto(s, noiseBurst(rng, 0.02, 3000, 1500, 0.004, 0.15), at(t + rng.range(0.02, 0.12)), 1);
  }
  reverb(s, 0.35, 0.7);
  fadeEdges(s, 0.002, 0.2);
  normalize(s, 0.9);
  return s;
}

// A crowd of monsters yelling, folded into a seamless loop.
Sound yellingLoop() {
  Rng rng(9);
  const double seconds = 6.0;
  // A yell may start just before 6 s and last 1.1 s, so the buffer runs on to 8.5 s to hold late
  // yells and their reverb until they are folded.
  Sound s = silence(seconds + 2.5, 1);
  const Vowel vowels[] = {kA, kO, kE, kU, kA};
  for (int k = 0; k < 46; ++k) {
    double start = rng.range(0, seconds), len = rng.range(0.35, 1.1);
    double pitch = rng.range(90, 260);
    Vowel a = vowels[rng.irange(0, 4)], b = vowels[rng.irange(0, 4)];
    double glide = rng.range(-0.35, 0.35);
    Sound v = voiced(
        rng, len, [&](double t) { return pitch * (1 + glide * t / len) * (1 + 0.03 * std::sin(t * 37)); },
        [&](double t) { return blend(a, b, t / len); }, 0.4, rng.range(0.2, 0.8), 1.0, 0.06, 0.15);
    mixInto(s, v, at(start), rng.range(0.3, 0.8));
  }
  // The reverb has to come before the fold, so its tail is carried into the loop as well. There is
  // no fadeEdges here because a fade would leave a dip at the seam, and the level is set last
  // because folding adds sound together.
  reverb(s, 0.5, 0.8);
  foldLoop(s, at(seconds));
  normalize(s, 0.8);
  return s;
}

Sound buttonTap() {
  Osc o, p;
  Sound s = render(0.07, [&](double t, size_t) {
    // A falling chirp for the body and a square click of a few milliseconds for the contact.
    return 0.8 * o.sine(1800 - 6000 * t) * envAD(t, 0.0005, 0.012) + 0.3 * p.square(3600) * envAD(t, 0.0002, 0.002);
  });
  fadeEdges(s, 0.0003, 0.02);
  normalize(s, 0.6);
  return s;
}

Sound firecrackers() {
  Rng rng(11);
  Sound s = silence(3.6, 1);
  for (int k = 0; k < 70; ++k) {
    double t = rng.range(0, 2.8);
    // Squaring moves draws towards zero: 1.4 becomes 0.7, so about half the pops fall in the first
    // quarter of the 2.8 s.
    t = t * t / 2.8;  // thicker at the start, like a string of crackers
    Svf f;
    double cut = rng.range(2500, 7000);
    double dec = rng.range(0.004, 0.015);
    Sound pop = render(0.06, [&](double tt, size_t) { return f.lp(rng.range(-1, 1), cut) * envAD(tt, 0.0003, dec); });
    mixInto(s, pop, at(t + 0.05), rng.range(0.3, 1.0));
  }
  // Two rockets whistle up and burst.
  for (double t0 : {0.3, 1.5}) {
    Osc w;
    mixInto(
        s,
        render(0.7, [&](double t, size_t) { return 0.15 * w.sine(1500 + 1800 * t) * std::min(1.0, (0.7 - t) / 0.1); }),
        at(t0), 1);
    // The burst starts the moment its 0.7 s whistle ends. The start times give the seeds 3 and 15,
    // so the two bursts differ.
    mixInto(s, explosion(uint32_t(t0 * 10), 0.8, 90, 0.6), at(t0 + 0.7), 0.5);
  }
  reverb(s, 0.4, 0.75);
  fadeEdges(s, 0.001, 0.3);
  normalize(s, 0.85);
  return s;
}

// ---------------------------------------------------------------- music
struct Note {
  // beat counts from the start of the song and length is in beats too; Song turns both into time.
  // midi is a double because voices take fractional notes.
  double beat, length, midi, level;
};

struct Song {
  double bpm;
  int bars;
  // Begins as one second of stereo silence, while the songs place notes far beyond that, so they
  // depend on mixInto lengthening its target.
  Sound mix = silence(1, 2);
  double beat() const { return 60.0 / bpm; }
  size_t frameOf(double beat) const { return at(beat * 60.0 / bpm); }
  double seconds() const { return bars * 4 * beat(); }
  void play(const Sound& s, double beatAt, double gain, double pan) { mixInto(mix, s, frameOf(beatAt), gain, pan); }
  // The length passed on is the held part only; sawNote's release rings on into the following
  // notes.
  void notes(const SawVoice& v, const std::vector<Note>& ns, double gain, double pan) {
    for (const Note& n : ns) play(sawNote(v, n.midi, n.length * beat(), n.level), n.beat, gain, pan);
  }
};

// Chord tones by name of the root (midi) and quality.
std::vector<double> triad(double root, bool minor) { return {root, root + (minor ? 3 : 4), root + 7}; }

// Call this once, after the last play: the fold brings the mix to exactly bars * 4 beats, 50 s for
// 20 bars at 96 bpm. The reverb goes first so that its tail is folded too.
void finishSong(Song& song, double reverbWet) {
  reverb(song.mix, reverbWet, 0.8, 0.35);
  foldLoop(song.mix, at(song.seconds()));
  normalize(song.mix, 0.89);
}

// The menu's and the tour's music: an epic trailer cue in D minor, 96 bpm,
// four sections over i-VI-III-VII and iv-i-VI-V; the last bar leads home.
Sound trailerMusic() {
  Song song{96, 20};
  Rng rng(21);
  struct Chord {
    double root;
    bool minor;
  };
  const Chord a[] = {{50, true}, {46, false}, {53, false}, {48, false}};  // Dm Bb F C
  const Chord b[] = {{55, true}, {50, true}, {46, false}, {45, false}};   // Gm Dm Bb A
  // One chord per bar, in five groups of four: a, a, b, a, b. The bar loop indexes this directly,
  // so song.bars must not exceed 20.
  std::vector<Chord> chords;
  for (int s = 0; s < 5; ++s)
    for (int k = 0; k < 4; ++k) chords.push_back(s == 2 || s == 4 ? b[k] : a[k]);
  SawVoice strings{5, 0.18, 0.3, 0.6, 900, 500, 0.8, 0.7, 0.004};
  SawVoice ostinato{2, 0.08, 0.005, 0.08, 500, 2500, 0.09, 1.2};
  SawVoice brass{3, 0.1, 0.06, 0.3, 700, 2600, 0.25, 0.9, 0.003, 1.5};
  SawVoice bass{1, 0, 0.01, 0.15, 250, 600, 0.2, 1.0, 0, 0, 0.5};
  for (int bar = 0; bar < song.bars; ++bar) {
    Chord c = chords[size_t(bar)];
    double b0 = bar * 4.0;
    // Counted from zero, whereas the comments on sections below count from one.
    int section = bar / 4;
    // Strings hold the chord.
    std::vector<Note> pad;
    for (double m : triad(c.root + 12, c.minor)) pad.push_back({b0, 4, m, 0.22});
    song.notes(strings, pad, 1.0, -0.3);
    // Low ostinato in eighths: root, root, fifth, root...
    std::vector<Note> ost;
    // Semitones above the root, except that 3 is a marker for the chord's third and becomes 4 on
    // major chords. Over D minor the bar is 38 38 45 38 50 38 45 41.
    const double pattern[] = {0, 0, 7, 0, 12, 0, 7, 3};
    for (int e = 0; e < 8; ++e)
      ost.push_back(
          {b0 + e * 0.5, 0.45, c.root - 12 + (pattern[e] == 3 ? (c.minor ? 3 : 4) : pattern[e]), e % 2 ? 0.35 : 0.5});
    if (section > 0) song.notes(ostinato, ost, 0.9, 0.2);
    song.notes(bass, {{b0, 3.9, c.root - 24, 0.7}}, 1.0, 0);
    // Taiko pattern, fuller from section 2 on.
    song.play(taiko(rng, 1.0), b0, 0.9, 0);
    song.play(taiko(rng, 0.6, 1.3), b0 + 1.5, 0.8, -0.4);
    song.play(taiko(rng, 0.9), b0 + 2, 0.9, 0);
    if (section >= 1) song.play(taiko(rng, 0.5, 1.6), b0 + 3.5, 0.7, 0.4);
    if (section >= 2) {
      song.play(snare(rng, 0.6), b0 + 1, 0.6, 0.1);
      song.play(snare(rng, 0.6), b0 + 3, 0.6, 0.1);
      for (int e = 0; e < 8; ++e) song.play(hat(rng, 0.25, 0.03), b0 + e * 0.5, 0.5, 0.5);
    }
    if (bar % 4 == 0 && section >= 1) song.play(crash(rng, 0.5), b0, 0.6, -0.2);
    // A snare roll in sixteenths over the last two beats, rising from 0.3 to 0.79, pushes into the
    // first bar when the music loops.
    if (bar == song.bars - 1)
      for (int e = 0; e < 8; ++e) song.play(snare(rng, 0.3 + 0.07 * e), b0 + 2 + e * 0.25, 0.6, 0);
  }
  // The horn theme, in sections 2 and 4, and its answer in section 5.
  auto theme = [&](double b0, double shift) {
    // Sixteen beats written against progression a: the opening 62, 65, 69 is its D minor triad an
    // octave up. It therefore belongs at the start of a group that uses a, as beats 16 and 48 do.
    std::vector<Note> n = {
        {b0 + 0, 1.5, 62 + shift, 0.5}, {b0 + 1.5, 0.5, 65 + shift, 0.5},  {b0 + 2, 2, 69 + shift, 0.55},
        {b0 + 4, 1.5, 70 + shift, 0.5}, {b0 + 5.5, 0.5, 69 + shift, 0.45}, {b0 + 6, 2, 65 + shift, 0.5},
        {b0 + 8, 1.5, 65 + shift, 0.5}, {b0 + 9.5, 0.5, 67 + shift, 0.5},  {b0 + 10, 2, 69 + shift, 0.55},
        {b0 + 12, 3, 67 + shift, 0.5},  {b0 + 15, 1, 64 + shift, 0.45}};
    song.notes(brass, n, 1.0, 0.1);
  };
  theme(16, 0);
  theme(48, 0);
  std::vector<Note> answer = {{64, 2, 74, 0.45}, {66, 2, 72, 0.45}, {68, 4, 70, 0.5},
                              {72, 2, 69, 0.45}, {74, 2, 67, 0.45}, {76, 4, 69, 0.5}};
  song.notes(brass, answer, 0.9, -0.1);
  finishSong(song, 0.45);
  return song.mix;
}

// The battle music: driving rock in E minor, 140 bpm, i-VI-VII-V, with a
// synth arpeggio, power chords, a lead in the middle and a break.
Sound battleMusic() {
  Song song{140, 24};
  Rng rng(31);
  const double roots[] = {40, 36, 38, 35};  // E C D B
  const bool minor[] = {true, false, false, false};
  SawVoice bass{2, 0.06, 0.003, 0.05, 300, 1400, 0.08, 1.3, 0, 1.6};
  SawVoice power{4, 0.2, 0.004, 0.1, 1400, 1800, 0.15, 0.8, 0, 4.0};
  SawVoice arp{1, 0, 0.002, 0.05, 900, 4000, 0.06, 1.5, 0, 0, 0.3};
  SawVoice lead{2, 0.06, 0.02, 0.15, 1800, 1500, 0.3, 1.0, 0.006, 1.6};
  for (int bar = 0; bar < song.bars; ++bar) {
    // k picks the chord in a four-bar cycle, while sections here are eight bars long.
    int k = bar % 4, section = bar / 8;
    double root = roots[k], b0 = bar * 4.0;
    // For two bars the drums shrink to a kick on the first beat and the power chords stop; bass
    // and arpeggio carry on.
    bool breakBar = bar >= 20 && bar < 22;
    // Drums.
    for (int beat = 0; beat < 4; ++beat) {
      if (!breakBar || beat == 0) song.play(kick(0.9), b0 + beat, 0.9, 0);
      if (beat % 2 == 1 && !breakBar) song.play(snare(rng, 0.9), b0 + beat, 0.7, 0.05);
    }
    if (!breakBar) {
      song.play(kick(0.6), b0 + 2.5, 0.8, 0);
      for (int e = 0; e < 8; ++e) song.play(hat(rng, e % 2 ? 0.25 : 0.4, 0.025), b0 + e * 0.5, 0.5, 0.4);
    }
    if (bar % 8 == 0) song.play(crash(rng, 0.6), b0, 0.6, -0.3);
    if (bar % 4 == 3 && !breakBar)
      for (int e = 0; e < 4; ++e) song.play(snare(rng, 0.5 + 0.1 * e), b0 + 3 + e * 0.25, 0.5, 0);
    // Bass eighths.
    std::vector<Note> bn;
    for (int e = 0; e < 8; ++e) bn.push_back({b0 + e * 0.5, 0.42, root - 12 + (e == 7 ? 7 : 0), e % 2 ? 0.45 : 0.6});
    song.notes(bass, bn, 0.9, 0);
    // Power chords: stabs on 1, the and of 2, and 4.
    if (section >= 1 || bar >= 4) {
      // This at is a beat offset and hides the function at() inside the loop; the stabs alternate
      // left, right, left.
      for (double at : {0.0, 1.5, 3.0}) {
        // Root and fifth only, so the same shape serves major and minor, and the heavy drive has
        // no third to muddy.
        std::vector<Note> pc = {{b0 + at, 0.9, root + 12, 0.3}, {b0 + at, 0.9, root + 19, 0.3}};
        if (!breakBar) song.notes(power, pc, 0.8, at == 1.5 ? 0.35 : -0.35);
      }
    }
    // Arpeggio in sixteenths through the chord.
    if (section != 1 || breakBar) {
      double third = minor[k] ? 3 : 4;
      // Eight steps, played twice per bar. Over E minor they are 64 71 76 79 76 71 79 83, and only
      // the third changes between major and minor.
      const double arpNotes[] = {0, 7, 12, third + 12, 12, 7, third + 12, 19};
      std::vector<Note> an;
      for (int s = 0; s < 16; ++s) an.push_back({b0 + s * 0.25, 0.2, root + 24 + arpNotes[s % 8], 0.22});
      song.notes(arp, an, 0.8, 0.25);
    }
  }
  // Lead melody over bars 9..16 and again, higher, over bars 17..20.
  auto phrase = [&](double b0, double shift) {
    std::vector<Note> n = {
        {b0 + 0, 1, 64 + shift, 0.4},   {b0 + 1, 0.5, 66 + shift, 0.4},  {b0 + 1.5, 1.5, 67 + shift, 0.45},
        {b0 + 3, 1, 71 + shift, 0.45},  {b0 + 4, 2, 72 + shift, 0.45},   {b0 + 6, 1, 71 + shift, 0.4},
        {b0 + 7, 1, 69 + shift, 0.4},   {b0 + 8, 1.5, 67 + shift, 0.45}, {b0 + 9.5, 0.5, 69 + shift, 0.4},
        {b0 + 10, 2, 71 + shift, 0.45}, {b0 + 12, 3, 66 + shift, 0.45},  {b0 + 15, 1, 63 + shift, 0.4}};
    song.notes(lead, n, 0.8, -0.15);
  };
  // Each phrase lasts 16 beats, one full cycle of chords, so the starts must be multiples of 16.
  // The closing 63 is the major third of the B chord. The last phrase, an octave up, ends as the
  // break begins at beat 80.
  phrase(32, 0);
  phrase(48, 0);
  phrase(64, 12);
  finishSong(song, 0.25);
  return song.mix;
}

// The win: a brass fanfare over strings, timpani and a cymbal, in C major.
Sound fanfare() {
  // At 120 bpm a beat is 0.5 s, so the closing chord, held from beat 3.5 to 8, is released at 4 s.
  Song song{120, 4};
  Rng rng(41);
  SawVoice brass{4, 0.12, 0.03, 0.35, 800, 3000, 0.3, 0.9, 0.004, 1.4};
  SawVoice strings{5, 0.18, 0.15, 0.8, 1200, 800, 0.6, 0.7, 0.005};
  std::vector<Note> call = {{0, 0.3, 67, 0.5},     {0.33, 0.3, 67, 0.5}, {0.67, 0.3, 67, 0.5}, {1, 1.4, 72, 0.6},
                            {2.5, 0.45, 76, 0.55}, {3, 0.45, 79, 0.6},   {3.5, 4.5, 84, 0.6}};
  song.notes(brass, call, 1.0, 0.1);
  std::vector<Note> harmony = {{1, 1.4, 64, 0.4},    {2.5, 0.45, 72, 0.4}, {3, 0.45, 76, 0.4},
                               {3.5, 4.5, 76, 0.45}, {3.5, 4.5, 79, 0.45}, {3.5, 4.5, 72, 0.45}};
  song.notes(brass, harmony, 0.8, -0.2);
  song.notes(strings, {{3.5, 4.5, 60, 0.3}, {3.5, 4.5, 67, 0.3}, {3.5, 4.5, 48, 0.3}}, 1.0, 0);
  for (double b : {1.0, 2.5, 3.0}) song.play(taiko(rng, 0.9, 0.9), b, 0.8, 0);
  // A roll in steps of an eighth of a beat grows from 0.25 to 0.8 and ends at beat 4.875, just
  // ahead of the full stroke on beat 5.
  for (int e = 0; e < 12; ++e) song.play(taiko(rng, 0.25 + 0.05 * e, 0.9), 3.5 + e * 0.125, 0.7, 0);
  song.play(taiko(rng, 1.0, 0.85), 5.0, 1.0, 0);
  song.play(crash(rng, 0.8), 3.5, 0.7, 0.3);
  // finishSong isn't used because this piece plays once: its tail must ring out and not be folded
  // onto the opening.
  reverb(song.mix, 0.5, 0.82);
  Sound mono = silence(5.5, 1);
  // Samples are interleaved left and right, and averaging them keeps a centred sound at its level.
  // The second test stops at the end of a shorter mix, leaving silence; a longer one is cut at 5.5
  // s, under the 1.2 s fade.
  for (size_t i = 0; i < mono.frames() && 2 * i + 1 < song.mix.data.size(); ++i)
    mono.data[i] = 0.5f * (song.mix.data[2 * i] + song.mix.data[2 * i + 1]);
  fadeEdges(mono, 0.002, 1.2);
  normalize(mono, 0.9);
  return mono;
}

struct Entry {
  std::function<Sound()> make;
  int kbps;  // for MP3 output
};

// The keys are the names accepted on the command line and printed by --list, in sorted order
// because of std::map. Sounds are made only when an entry is called, so building the table costs
// little.
const std::map<std::string, Entry>& sounds() {
  static const std::map<std::string, Entry> table = {
      {"gunshot", {gunshot, 96}},
      {"bomb", {[] { return explosion(2, 2.2, 45, 0.9); }, 96}},
      {"heavy-blast", {heavyBlast, 96}},
      {"dragon-roar", {dragonRoar, 96}},
      {"screech", {screech, 96}},
      {"laugh", {[] { return laughOf(6, 120, 6, 0.26, 0.85); }, 96}},
      {"monster-voice", {monsterVoice, 80}},
      {"footsteps", {footsteps, 80}},
      {"yelling-loop", {yellingLoop, 80}},
      {"fanfare", {fanfare, 96}},
      {"firecrackers", {firecrackers, 96}},
      {"button-tap", {buttonTap, 96}},
      {"trailer-music", {trailerMusic, 112}},
      {"battle-music", {battleMusic, 112}},
  };
  return table;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--list") {
    for (auto& [name, e] : sounds()) std::printf("%s\n", name.c_str());
    return 0;
  }
  if (argc != 3) fail("usage: tg-synth <sound> <out.wav|out.mp3> | --list");
  auto it = sounds().find(argv[1]);
  // The lines below use the iterator directly, so they depend on fail not returning.
  if (it == sounds().end()) fail(std::string("unknown sound ") + argv[1]);
  Sound s = it->second.make();
  std::string out = argv[2];
  // The size test keeps the subtraction from wrapping on short names. The match is case-sensitive,
  // and any other ending, such as .MP3, gets WAV data; kbps matters only for MP3.
  if (out.size() > 4 && out.substr(out.size() - 4) == ".mp3")
    writeMp3(s, out, it->second.kbps);
  else
    writeWav(s, out);
  return 0;
}
