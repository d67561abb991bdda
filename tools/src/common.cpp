/*
 * Supplies a seeded random stream, lattice noise, colour helpers and a cairo canvas that owns its
 * surface and context. Noise depends only on position and seed, while a random number also depends
 * on how many were drawn before it. row() hands out cairo's own pixel memory, so addGrain flushes
 * before touching it and marks it dirty afterwards. A failed write ends the process through
 * fail().
 */
#include "common.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace tg {

// SplitMix64: the state only steps by a fixed odd constant, and the shifts and multiplies scramble
// a copy, so any seed works, zero included.
uint64_t Rng::next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the result
// stays below 1.
double Rng::uni() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }

// Needs hi >= lo; with hi == lo - 1 the modulus would be zero.
int Rng::irange(int lo, int hi) { return lo + int(next() % uint64_t(hi - lo + 1)); }

double Rng::gauss() {
  // The floor of 1e-12 keeps log() away from zero.
  double u = std::max(uni(), 1e-12), v = uni();
  return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
}

static double lattice(int x, int y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return double(h & 0xFFFFFF) / double(0xFFFFFF);
}

double valueNoise(double x, double y, uint32_t seed) {
  int xi = int(std::floor(x)), yi = int(std::floor(y));
  double fx = x - xi, fy = y - yi;
  double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  double a = lattice(xi, yi, seed), b = lattice(xi + 1, yi, seed);
  double c = lattice(xi, yi + 1, seed), d = lattice(xi + 1, yi + 1, seed);
  // Blends along x on both lattice rows, then along y; the smoothed weights hide the cell borders.
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

double fbm(double x, double y, int octaves, uint32_t seed) {
  double sum = 0, amp = 0.5, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * valueNoise(x, y, seed + uint32_t(i) * 101u);
    norm += amp;
    x *= 2.03;
    y *= 2.03;
    amp *= 0.5;
  }
  // Dividing by the summed amplitudes keeps the result in [0, 1] for any positive octave count.
  return sum / norm;
}

Rgb hex(uint32_t rgb) { return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0}; }

Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

void setColor(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void Canvas::setUnit(double pixelsPerUnit) {
  unit_ = pixelsPerUnit;
  cairo_identity_matrix(cr_);
  cairo_scale(cr_, unit_, unit_);
}

uint32_t* Canvas::row(int y) {
  // The stride counts bytes, so it is added before the cast.
  return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface_) +
                                     y * cairo_image_surface_get_stride(surface_));
}

void Canvas::save(const std::string& path) { writePng(surface_, path); }

void writePng(cairo_surface_t* surface, const std::string& path) {
  std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  cairo_surface_flush(surface);
  if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS) fail("cannot write " + path);
}

void fail(const std::string& message) {
  std::fprintf(stderr, "error: %s\n", message.c_str());
  std::exit(1);
}

void addGrain(Canvas& canvas, double amount, double scale, uint32_t seed) {
  canvas.flush();
  for (int y = 0; y < canvas.height(); ++y) {
    uint32_t* px = canvas.row(y);
    for (int x = 0; x < canvas.width(); ++x) {
      uint32_t p = px[x];
      uint32_t a = p >> 24;
      if (!a) continue;
      double n = fbm(x / scale, y / scale, 3, seed) - 0.5;
      // The factor runs from 1 - amount to 1 + amount.
      double k = 1.0 + amount * n * 2.0;
      auto ch = [&](int shift) {
        double v = double((p >> shift) & 255) * k;
        // Premultiplied colour may not exceed its alpha.
        return uint32_t(std::clamp(v, 0.0, double(a)));
      };
      px[x] = (a << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
    }
  }
  canvas.markDirty();
}

}  // namespace tg
