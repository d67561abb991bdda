// Shared helpers of the asset tools: deterministic randomness, noise, cairo
// canvases and PNG output.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

namespace tg {

// A small, fast, seedable generator, so every image and sound is the same
// on every machine and every build.
class Rng {
public:
  explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint64_t next();
  double uni();  // [0, 1)
  double range(double lo, double hi) { return lo + (hi - lo) * uni(); }
  int irange(int lo, int hi);  // [lo, hi]
  double gauss();

private:
  uint64_t state_;
};

// Smooth value noise in [0, 1] and its fractal sum.
double valueNoise(double x, double y, uint32_t seed);
double fbm(double x, double y, int octaves, uint32_t seed);

struct Rgb {
  double r, g, b;
};
Rgb hex(uint32_t rgb);
Rgb mix(Rgb a, Rgb b, double t);
void setColor(cairo_t* cr, Rgb c, double alpha = 1.0);

// An ARGB32 image with a cairo context on it.
class Canvas {
public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // Pixels per drawing unit: the context starts scaled by it, and uw()/uh()
  // give the size in units.
  void setUnit(double pixelsPerUnit);
  double unit() const { return unit_; }
  double uw() const { return width_ / unit_; }
  double uh() const { return height_ / unit_; }
  cairo_t* cr() const { return cr_; }
  cairo_surface_t* surface() const { return surface_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Premultiplied ARGB pixels; call flush() before and markDirty() after.
  uint32_t* row(int y);
  void flush() { cairo_surface_flush(surface_); }
  void markDirty() { cairo_surface_mark_dirty(surface_); }
  // Writes the image, creating the parent folders; exits on failure.
  void save(const std::string& path);

private:
  int width_, height_;
  double unit_ = 1;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

void writePng(cairo_surface_t* surface, const std::string& path);
[[noreturn]] void fail(const std::string& message);

// Multiplies every pixel's colour by (1 + amount * (noise - 0.5)), keeping
// alpha: gives flat fills the grain of stone, bark or cloud.
void addGrain(Canvas& canvas, double amount, double scale, uint32_t seed);

}  // namespace tg
