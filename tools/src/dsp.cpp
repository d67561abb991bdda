/*
 * Processes interleaved sample buffers in place: mixing, loop folding, reverb, levelling and
 * fades. Offsets and lengths are counted in frames and multiplied by the channel count to reach a
 * sample.
 */
#include "dsp.hpp"

#include <algorithm>

namespace tg {

void mixInto(Sound& dst, const Sound& src, size_t offset, double gain, double pan) {
  size_t need = (offset + src.frames()) * size_t(dst.channels);
  // Grows with silence and never shrinks, so sounds can be mixed in at any offset and in any
  // order.
  if (dst.data.size() < need) dst.data.resize(need, 0.0f);
  // Equal-power pan for -1 to 1: at 0 both sides get the plain gain, at 1 the right gets 1.414
  // times it and the left nothing.
  double gl = gain * std::sqrt(0.5 * (1 - pan)) * 1.41421356, gr = gain * std::sqrt(0.5 * (1 + pan)) * 1.41421356;
  for (size_t i = 0; i < src.frames(); ++i) {
    size_t o = (offset + i) * size_t(dst.channels);
    if (dst.channels == 1) {
      dst.data[o] += float(gain * src.data[i * size_t(src.channels)]);
    } else if (src.channels == 1) {
      dst.data[o] += float(gl * src.data[i]);
      dst.data[o + 1] += float(gr * src.data[i]);
    } else {
      dst.data[o] += float(gl * src.data[2 * i]);
      dst.data[o + 1] += float(gr * src.data[2 * i + 1]);
    }
  }
}

void foldLoop(Sound& s, size_t frames) {
  size_t n = frames * size_t(s.channels);
  if (s.data.size() < n) s.data.resize(n, 0.0f);
  // n is a whole number of frames, so the remainder keeps the channel, and a tail longer than the
  // loop wraps repeatedly. Needs frames above zero if there is data.
  for (size_t i = n; i < s.data.size(); ++i) s.data[i % n] += s.data[i];
  s.data.resize(n);
}

void reverb(Sound& s, double wet, double room, double damp) {
  static const int combs[] = {1116, 1188, 1277, 1356, 1422, 1491};
  static const int allpasses[] = {556, 441, 341};
  size_t frames = s.frames();
  for (int ch = 0; ch < s.channels; ++ch) {
    std::vector<double> out(frames, 0.0);
    // Longer delays in the second channel make its echoes differ from the first, which widens the
    // sound.
    int spread = ch * 23;
    for (int c : combs) {
      std::vector<double> buf(size_t(c + spread), 0.0);
      double store = 0;
      size_t idx = 0;
      for (size_t i = 0; i < frames; ++i) {
        double y = buf[idx];
        // A low-pass inside the feedback: higher damp dulls each repeat more.
        store = y * (1 - damp) + store * damp;
        buf[idx] = s.data[i * size_t(s.channels) + size_t(ch)] * 0.015 + store * room;
        idx = (idx + 1) % buf.size();
        out[i] += y;
      }
    }
    for (int a : allpasses) {
      std::vector<double> buf(size_t(a + spread), 0.0);
      size_t idx = 0;
      for (size_t i = 0; i < frames; ++i) {
        double b = buf[idx];
        double y = -out[i] + b;
        buf[idx] = out[i] + b * 0.5;
        idx = (idx + 1) % buf.size();
        out[i] = y;
      }
    }
    for (size_t i = 0; i < frames; ++i) s.data[i * size_t(s.channels) + size_t(ch)] += float(out[i] * wet);
  }
}

void normalize(Sound& s, double peak) {
  float m = 0;
  for (float v : s.data) m = std::max(m, std::fabs(v));
  // Silence would divide by zero below.
  if (m <= 0) return;
  // Bring the body up to about 1.15 x peak, then round off what sticks out.
  double g = 1.15 * peak / m;
  for (float& v : s.data) {
    double x = v * g / peak;
    // Linear up to 0.8 of the peak, then bent by tanh: the loudest sample enters at 1.15 and
    // leaves at about 0.988.
    v = float(peak * (std::fabs(x) < 0.8 ? x : std::copysign(0.8 + 0.2 * std::tanh((std::fabs(x) - 0.8) / 0.2), x)));
  }
}

void fadeEdges(Sound& s, double inSeconds, double outSeconds) {
  size_t frames = s.frames(), fi = at(inSeconds), fo = at(outSeconds);
  for (size_t i = 0; i < frames; ++i) {
    double g = 1;
    if (i < fi) g = double(i) / fi;
    // In a short sound the fades overlap, and the lower gain wins.
    if (i + fo > frames) g = std::min(g, double(frames - i) / fo);
    for (int c = 0; c < s.channels; ++c) s.data[i * size_t(s.channels) + size_t(c)] *= float(g);
  }
}

Sound silence(double seconds, int channels) {
  Sound s;
  s.channels = channels;
  s.data.assign(at(seconds) * size_t(channels), 0.0f);
  return s;
}

}  // namespace tg
