// tg-paint: the procedural pictures of Tunnel Gunner (skies, clouds, tree and
// town silhouettes, the stone of the tunnel, its walls and their broken
// pieces, effect sheets, bars). Usage: tg-paint <picture> <out.png>
//
// Every picture is drawn in the units the game shows it at, scaled by the
// picture's resolution factor, from a fixed seed: same input, same bytes.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common.hpp"

using namespace tg;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Eases from 0 at e0 to 1 at e1 and holds those values outside. The ends may be swapped for a
// falling ramp: explosionFrame's smooth(1.0, 0.6, shape) is 0 at 1.0 and 1 at 0.6. Equal ends
// would divide by zero.
double smooth(double e0, double e1, double x) {
  double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// ---------------------------------------------------------------- palette
const Rgb kSkyTop = hex(0x0b0a2a), kSkyMid = hex(0x23205a), kSkyLow = hex(0x4a3778), kHorizon = hex(0x7a5a9a);
// drawWall lays kMortar first and it shows through the joints; stoneBlock tints each block toward
// the dark or the light stone.
const Rgb kStone = hex(0x8a7766), kStoneDark = hex(0x5e5046), kStoneLight = hex(0xb5a088), kMortar = hex(0x2e2520);
const Rgb kMoonRim = hex(0xbfc8f0);

// ------------------------------------------------------------ sky pieces
void verticalGradient(cairo_t* cr, double w, double h, std::vector<std::pair<double, Rgb>> stops) {
  // Stop positions are fractions of h, and the line follows the matrix in force here, so the
  // gradient scales with the drawing unit.
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
  for (auto& [at, c] : stops) cairo_pattern_add_color_stop_rgb(g, at, c.r, c.g, c.b);
  cairo_set_source(cr, g);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
  // The context holds its own reference to the source, so only ours is dropped.
  cairo_pattern_destroy(g);
}

// The alpha falls to 35% of its peak at 0.4 of the radius and to zero at the rim, so the disc
// shows no edge. It fills the current path, so callers must not have an unfinished one open.
void glow(cairo_t* cr, double x, double y, double r, Rgb c, double a) {
  cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, r);
  cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, a);
  cairo_pattern_add_color_stop_rgba(g, 0.4, c.r, c.g, c.b, a * 0.35);
  cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
  cairo_set_source(cr, g);
  cairo_arc(cr, x, y, r, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

// Every star takes six draws whatever its size, so changing a colour or a halo leaves the places
// of the others alone, while adding a draw would move all the stars after the first.
void stars(cairo_t* cr, Rng& rng, double w, double h, int count) {
  for (int i = 0; i < count; ++i) {
    double x = rng.range(0, w), y = rng.range(0, h);
    // Stars dim toward the bottom of their area, so they vanish before the horizon instead of
    // stopping at a line.
    double fade = 1.0 - y / h;
    double r = rng.uni() < 0.08 ? rng.range(1.0, 1.6) : rng.range(0.4, 0.9);
    Rgb c = mix(hex(0xffffff), hex(0xbcd0ff), rng.uni());
    // Only the roughly 8% of large stars can pass 1.0 and get a halo; the small ones end at 0.9.
    if (r > 1.0) glow(cr, x, y, r * 5, c, 0.25 * fade);
    setColor(cr, c, rng.range(0.4, 1.0) * fade);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    cairo_fill(cr);
  }
}

// Per-pixel cloud layer: fbm thresholded inside a band, lit from above.
void cloudLayer(Canvas& cv, uint32_t seed, double band0, double band1, Rgb dark, Rgb lit, double coverage, double alpha,
                double scale) {
  // The loop stores pixels instead of blending them, so a cloud layer needs a canvas of its own.
  // paintIntroBackdrop makes one and then paints it over the sky.
  cv.flush();
  for (int y = 0; y < cv.height(); ++y) {
    double v = double(y) / cv.height();
    // Bands are fractions of the height with soft ends: 0.16 to 0.5 fades in from 0.04 to 0.16 and
    // out from 0.45 to 0.60.
    double bandMask = smooth(band0 - 0.12, band0, v) * (1 - smooth(band1 - 0.05, band1 + 0.1, v));
    uint32_t* px = cv.row(y);
    for (int x = 0; x < cv.width(); ++x) {
      // Noise is sampled in drawing units, so the resolution factor sharpens the clouds without
      // changing their shape.
      double ux = x / cv.unit(), uy = y / cv.unit();
      double n = fbm(ux / (scale * 2.2), uy / scale, 5, seed);
      // Higher coverage means fewer clouds. In the middle of the band, 0.56 lets cloud start at
      // noise 0.31 and become solid at 0.49, because the mask adds 0.25.
      double d = smooth(coverage, coverage + 0.18, n * bandMask + 0.25 * bandMask);
      if (d <= 0.002) continue;
      // Compares the noise with that 6 units higher up: thinner cloud above means this spot faces
      // the light, denser cloud above puts it in shade.
      double above = fbm(ux / (scale * 2.2), (uy - 6) / scale, 5, seed);
      double light = std::clamp(0.5 + (n - above) * 6.0, 0.0, 1.0);
      Rgb c = mix(dark, lit, light * 0.8 + 0.2 * (1 - v));
      double a = d * alpha;
      // cairo's ARGB32 is premultiplied, so each component is multiplied by the alpha before
      // packing.
      auto ch = [&](double comp) { return uint32_t(std::clamp(comp * a, 0.0, 1.0) * 255); };
      px[x] = (uint32_t(a * 255) << 24) | (ch(c.r) << 16) | (ch(c.g) << 8) | ch(c.b);
    }
  }
  cv.markDirty();
}

// Draws `shape` twice: lit rim colour, then the body offset down-right, which
// leaves a thin moonlit edge on the upper-left of every silhouette.
void rimmed(cairo_t* cr, const std::function<void()>& shape, Rgb body, Rgb rim, double off) {
  // shape runs twice and must build the same path both times, or the rim would not follow the
  // body. Shapes that use random numbers therefore draw from a copy of their generator. Each fill
  // clears the path for the next call.
  cairo_save(cr);
  setColor(cr, rim);
  shape();
  cairo_fill(cr);
  cairo_translate(cr, off, off * 0.8);
  setColor(cr, body);
  shape();
  cairo_fill(cr);
  cairo_restore(cr);
}

// ------------------------------------------------------------- trees
void pine(cairo_t* cr, double x, double base, double h, double w) {
  // Only adds to the current path; the caller fills it. The trunk is 0.2 h tall and the lowest
  // tier starts at 0.15 h, so they meet. The top tier starts at 0.79 h and rises 0.28 h, so the
  // tip stands 1.07 h above base.
  int tiers = 5;
  cairo_move_to(cr, x - w * 0.06, base);
  cairo_line_to(cr, x + w * 0.06, base);
  cairo_line_to(cr, x + w * 0.06, base - h * 0.2);
  cairo_line_to(cr, x - w * 0.06, base - h * 0.2);
  cairo_close_path(cr);
  for (int i = 0; i < tiers; ++i) {
    // Tiers narrow upward: the half width goes from 0.5 w at the bottom to 0.2 w at the top.
    double t = double(i) / tiers;
    double ty = base - h * 0.15 - t * h * 0.8;
    double tw = w * (1 - t * 0.75) * 0.5;
    cairo_move_to(cr, x - tw, ty);
    cairo_curve_to(cr, x - tw * 0.5, ty - h * 0.05, x - tw * 0.3, ty - h * 0.2, x, ty - h * 0.28);
    cairo_curve_to(cr, x + tw * 0.3, ty - h * 0.2, x + tw * 0.5, ty - h * 0.05, x + tw, ty);
    cairo_close_path(cr);
  }
}

// Adds a tapering trunk and nine random circles to the current path without filling. It uses up 27
// draws, so a caller that needs the same tree twice must pass a fresh copy of the generator each
// time.
void roundTree(cairo_t* cr, Rng& rng, double x, double base, double h, double w) {
  cairo_move_to(cr, x - w * 0.05, base);
  cairo_line_to(cr, x + w * 0.05, base);
  cairo_line_to(cr, x + w * 0.03, base - h * 0.55);
  cairo_line_to(cr, x - w * 0.03, base - h * 0.55);
  cairo_close_path(cr);
  int blobs = 9;
  for (int i = 0; i < blobs; ++i) {
    double a = rng.range(0, 2 * kPi);
    double rr = rng.range(0, 0.28);
    double bx = x + std::cos(a) * w * rr;
    double by = base - h * 0.62 + std::sin(a) * h * rr * 0.8;
    double r = w * rng.range(0.18, 0.3);
    // Starts each circle afresh; otherwise a straight line would join it to the previous one.
    cairo_new_sub_path(cr);
    cairo_arc(cr, bx, by, r, 0, 2 * kPi);
  }
}

void treeRow(cairo_t* cr, Rng& rng, double w, double base, double hMin, double hMax, double spacing, Rgb body, Rgb rim,
             double gapFrom = -1, double gapTo = -1) {
  // The row starts and ends 20 units outside the picture, so trees are cut by the edges instead of
  // stopping short of them.
  for (double x = -20; x < w + 20; x += spacing * rng.range(0.6, 1.3)) {
    // With the default -1 and -1 no x lies between the limits, so there is no gap. A skipped place
    // draws only its step, so moving the gap also changes the trees to the right of it.
    if (x > gapFrom && x < gapTo) continue;
    double h = rng.range(hMin, hMax);
    bool isPine = rng.uni() < 0.6;
    // One draw seeds the tree's own generator, so pines and round trees advance the row's
    // generator equally. The lambda copies it again for each of rimmed's two passes.
    Rng local(rng.next());
    rimmed(
        cr,
        [&] {
          Rng l2 = local;
          if (isPine)
            pine(cr, x, base + 4, h, h * 0.45);
          else
            roundTree(cr, l2, x, base + 4, h, h * 0.7);
        },
        body, rim, 1.4);
  }
  // The ground comes last and covers the feet of the trees, which stand 4 units below base. Its
  // depth of 400 runs past the bottom of the canvases used here.
  setColor(cr, body);
  cairo_rectangle(cr, 0, base, w, 400);
  cairo_fill(cr);
}

// ---------------------------------------------------------------- sky art
void paintNightSky(Canvas& cv, uint32_t seed, Rgb top, Rgb mid, Rgb low, Rgb horizon, double horizonAt) {
  // horizonAt is a fraction of the height. It must stay above 0.43, so that the low colour's stop
  // at horizonAt - 0.08 comes after the fixed one at 0.35; the callers use 0.60 to 0.75.
  cairo_t* cr = cv.cr();
  double w = cv.uw(), h = cv.uh();
  verticalGradient(cr, w, h,
                   {{0, top}, {0.35, mid}, {horizonAt - 0.08, low}, {horizonAt, horizon}, {1, mix(horizon, low, 0.5)}});
  Rng rng(seed);
  // The star count follows the area: 960 by 640 gives 682, 1200 by 800 gives 1066. They end a
  // little above the horizon.
  stars(cr, rng, w, h * (horizonAt - 0.05), int(w * h / 900));
  // A faint band of the milky way across the upper sky.
  cv.flush();
  for (int py = 0; py < cv.height(); ++py) {
    uint32_t* px = cv.row(py);
    double y = py / cv.unit();
    for (int pxl = 0; pxl < cv.width(); ++pxl) {
      double x = pxl / cv.unit();
      // Distance from a line through the middle of the picture at 0.15 h, falling one unit in four
      // to the right, measured so that the band ends at 1.
      double d = std::fabs((y - h * 0.15) - (x - w * 0.5) * 0.25) / (h * 0.12);
      double n = fbm(x / 60.0, y / 60.0, 4, seed + 7);
      // At most 0.18, about 46 of 255 levels, fading to nothing at the horizon. Below the horizon
      // the last factor is negative, and the next line skips those pixels.
      double k = std::max(0.0, 1 - d) * n * 0.18 * (1 - y / (h * horizonAt));
      if (k <= 0) continue;
      uint32_t p = px[pxl];
      // The sky underneath is opaque, so a channel may rise to 255 without breaking the
      // premultiplied form.
      auto ch = [&](int s) { return uint32_t(std::min(255.0, ((p >> s) & 255) + k * 255)); };
      px[pxl] = (p & 0xff000000u) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
    }
  }
  cv.markDirty();
}

void paintBackdropEasy(Canvas& cv) {
  paintNightSky(cv, 11, kSkyTop, kSkyMid, kSkyLow, kHorizon, 0.62);
  // Far blue hills on the horizon (world y about 150 to 190).
  cairo_t* cr = cv.cr();
  Rng rng(12);
  for (int layer = 0; layer < 2; ++layer) {
    Rgb c = layer == 0 ? hex(0x4b4580) : hex(0x37335f);
    setColor(cr, c);
    // The second layer is darker and ends up only 4 units lower on the whole, 14 down here and 10
    // back up in the curve, and it has its own noise seed, so the far hills show above it in
    // places.
    double base = 0.60 * cv.uh() + layer * 14;
    cairo_move_to(cr, 0, cv.uh());
    for (double x = 0; x <= cv.uw(); x += 8) {
      double y = base - 30 * fbm(x / 120.0, layer * 3.0, 4, 20 + layer) - 10 * layer;
      cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, cv.uw(), cv.uh());
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  (void)rng;
}

void paintBackdropHard(Canvas& cv) {
  paintNightSky(cv, 31, hex(0x12051c), hex(0x3a0f3a), hex(0x6a1f45), hex(0xb0443f), 0.60);
  cairo_t* cr = cv.cr();
  // Drawn before the ridge: the centre lies at y 397 and the ridge line no lower than 371, so only
  // the upper part of the glow rises behind the hills.
  glow(cr, cv.uw() * 0.5, cv.uh() * 0.62, cv.uw() * 0.45, hex(0xff6a3a), 0.25);
  setColor(cr, hex(0x2a0f2a));
  cairo_move_to(cr, 0, cv.uh());
  // Steps of 6 units are fine enough for the noise to look like a smooth outline; the ridge stands
  // up to 40 units above 0.58 of the height.
  for (double x = 0; x <= cv.uw(); x += 6) {
    double y = 0.58 * cv.uh() - 40 * fbm(x / 90.0, 1, 5, 33);
    cairo_line_to(cr, x, y);
  }
  cairo_line_to(cr, cv.uw(), cv.uh());
  cairo_fill(cr);
}

void paintIntroBackdrop(Canvas& cv) {
  // Dusk: the last light before the night battle; crossfades into the night.
  cairo_t* cr = cv.cr();
  double w = cv.uw(), h = cv.uh();
  verticalGradient(cr, w, h,
                   {{0, hex(0x1d1a4a)},
                    {0.3, hex(0x51306a)},
                    {0.5, hex(0xb0506a)},
                    {0.6, hex(0xf39a5a)},
                    {0.66, hex(0xffd38a)},
                    {1, hex(0x6a3050)}});
  Rng rng(41);
  // Only the top 30% gets stars, and just 120 of them, because the sky below is already bright.
  stars(cr, rng, w, h * 0.3, 120);
  glow(cr, w * 0.5, h * 0.64, w * 0.3, hex(0xfff0c0), 0.6);
  // Clouds need a separate transparent surface because cloudLayer overwrites pixels. It has the
  // same pixel size and unit as the target.
  Canvas clouds(cv.width(), cv.height());
  clouds.setUnit(cv.unit());
  cloudLayer(clouds, 42, 0.25, 0.58, hex(0x6a3a6a), hex(0xffb080), 0.48, 0.85, 40);
  cairo_save(cr);
  // Under the drawing scale the cloud surface, already at full resolution, would come out enlarged
  // by the unit. With the identity matrix its pixels match the target's one to one.
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, clouds.surface(), 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  setColor(cr, hex(0x3a2045));
  cairo_move_to(cr, 0, h);
  // The ridge line runs between 0.62 of the height and 34 units above that, over the brightest
  // part of the gradient.
  for (double x = 0; x <= w; x += 8) cairo_line_to(cr, x, 0.62 * h - 34 * fbm(x / 110.0, 2, 4, 43));
  cairo_line_to(cr, w, h);
  cairo_fill(cr);
}

void paintMenuSky(Canvas& cv) {
  paintNightSky(cv, 51, kSkyTop, kSkyMid, hex(0x3f2f70), hex(0x8a5f9f), 0.75);
  // Halo and disc share one centre: the halo reaches 192 units and the disc 54. The halo is drawn
  // first, so the disc stays crisp.
  glow(cv.cr(), cv.uw() * 0.78, cv.uh() * 0.22, cv.uw() * 0.16, hex(0xdde4ff), 0.45);
  cairo_t* cr = cv.cr();
  setColor(cr, hex(0xeef0ff));
  cairo_arc(cr, cv.uw() * 0.78, cv.uh() * 0.22, cv.uw() * 0.045, 0, 2 * kPi);
  cairo_fill(cr);
}

void paintCreditsBackground(Canvas& cv) {
  cairo_t* cr = cv.cr();
  double w = cv.uw(), h = cv.uh();
  verticalGradient(cr, w, h, {{0, hex(0x120f24)}, {1, hex(0x231a2c)}});
  Rng rng(61);
  // Dim stone courses, so white text stays readable over them.
  for (double y = 0; y < h; y += 48) {
    // Each course starts up to 90 units left of the picture, so the joints of neighbouring courses
    // do not line up.
    double off = rng.range(0, 90);
    for (double x = -off; x < w; x += rng.range(70, 130)) {
      // The block width is drawn apart from the step to the next block, so some blocks overlap and
      // others leave gaps where the gradient shows.
      double bw = rng.range(60, 120);
      setColor(cr, mix(hex(0x2b2230), hex(0x3a2e36), rng.uni()));
      cairo_rectangle(cr, x + 2, y + 2, bw - 4, 44);
      cairo_fill(cr);
    }
  }
  // Grain goes on before the vignette and the glow, which keeps those two smooth.
  addGrain(cv, 0.25, 6, 62);
  // Darkening begins 160 units from the centre and reaches 0.75 at 780. A corner, 721 away, gets
  // about 0.68, so the full value is never quite reached.
  cairo_pattern_t* v = cairo_pattern_create_radial(w / 2, h / 2, h * 0.2, w / 2, h / 2, w * 0.65);
  cairo_pattern_add_color_stop_rgba(v, 0, 0, 0, 0, 0);
  cairo_pattern_add_color_stop_rgba(v, 1, 0, 0, 0, 0.75);
  cairo_set_source(cr, v);
  cairo_paint(cr);
  cairo_pattern_destroy(v);
  glow(cr, w / 2, h * 0.1, w * 0.4, hex(0xffb060), 0.12);
}

// -------------------------------------------------------------- clouds
void paintCloudsEasy(Canvas& cv) { cloudLayer(cv, 71, 0.16, 0.5, hex(0x2c2858), hex(0x9a9ad0), 0.56, 0.8, 38); }
// On 360 units of height the band 0.16 to 0.6 lets clouds begin near y 14 and end by y 252, so the
// top and bottom rows stay clear.
void paintCloudsHard(Canvas& cv) { cloudLayer(cv, 72, 0.16, 0.6, hex(0x2a0f28), hex(0xb05a6a), 0.56, 0.7, 34); }
void paintCloudsMenu(Canvas& cv) { cloudLayer(cv, 73, 0.16, 0.6, hex(0x2a2a60), hex(0xb0b0e0), 0.55, 0.75, 40); }

// ---------------------------------------------------------------- moon
void paintMoon(Canvas& cv) {
  cairo_t* cr = cv.cr();
  double c = cv.uw() / 2.0, r = cv.uw() * 0.3;
  // The glow's radius is half the image, so it fades out exactly at the edges; the disc takes 0.6
  // of the width.
  glow(cr, c, c, c, hex(0xcfd8ff), 0.55);
  setColor(cr, hex(0xf4f1e4));
  cairo_arc(cr, c, c, r, 0, 2 * kPi);
  cairo_fill(cr);
  cv.flush();
  for (int y = 0; y < cv.height(); ++y) {
    uint32_t* px = cv.row(y);
    for (int x = 0; x < cv.width(); ++x) {
      double ux = x / cv.unit(), uy = y / cv.unit();
      double d = std::hypot(ux - c, uy - c);
      // Only the disc is shaded; the glow around it stays as drawn.
      if (d > r) continue;
      double n = fbm(ux / 9.0, uy / 9.0, 4, 81);
      // Noise patches darken by up to 25% and the rim by up to 18%, so the factor lies between
      // 0.57 and 1. It never brightens, which keeps the colours within their alpha.
      double shade = 1.0 - 0.25 * smooth(0.45, 0.7, n) - 0.18 * smooth(0.6, 1.0, d / r);
      uint32_t p = px[x];
      auto ch = [&](int s) { return uint32_t(((p >> s) & 255) * shade); };
      px[x] = (p & 0xff000000u) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
    }
  }
  cv.markDirty();
}

// ---------------------------------------------------------- silhouettes
void paintTown(Canvas& cv) {
  cairo_t* cr = cv.cr();
  double w = cv.uw(), base = 170;  // world y 220 - 150 + 170 = ground at 240
  Rng rng(91);
  Rgb far = hex(0x3a3766), near = hex(0x1c1a36), rim = hex(0x8c8fc8);
  // The far row is painted first and the near row over it. Near houses are darker and have a
  // brighter rim.
  for (int layer = 0; layer < 2; ++layer) {
    Rgb body = layer == 0 ? far : near;
    double x = -10;
    while (x < w + 10) {
      double bw = rng.range(26, 60), bh = rng.range(40, 95) - layer * 12;
      // 0 leaves a flat roof; 1 adds a gable, 2 a dome with a mast, 3 a side tower with a pointed
      // top.
      int roof = rng.irange(0, 3);
      double bx = x, top = base - bh + layer * 8;
      // Windows use a generator of their own, seeded by one draw. Houses have different numbers of
      // windows, so without it a change to the lighting would shift all the houses that follow.
      Rng wr(rng.next());
      auto shape = [&] {
        // The body runs 400 units down, past the bottom of the picture, so no lower edge shows.
        cairo_rectangle(cr, bx, top, bw, 400);
        if (roof == 1) {
          cairo_move_to(cr, bx - 3, top);
          cairo_line_to(cr, bx + bw / 2, top - bw * 0.45);
          cairo_line_to(cr, bx + bw + 3, top);
          cairo_close_path(cr);
        } else if (roof == 2) {
          cairo_new_sub_path(cr);
          cairo_arc(cr, bx + bw / 2, top, bw * 0.3, kPi, 2 * kPi);
          cairo_rectangle(cr, bx + bw / 2 - 1.5, top - bw * 0.3 - 14, 3, 16);
        } else if (roof == 3) {
          cairo_rectangle(cr, bx + bw * 0.6, top - 22, bw * 0.25, 22);
          cairo_move_to(cr, bx + bw * 0.55, top - 22);
          cairo_line_to(cr, bx + bw * 0.725, top - 40);
          cairo_line_to(cr, bx + bw * 0.9, top - 22);
          cairo_close_path(cr);
        }
      };
      rimmed(cr, shape, body, layer == 0 ? mix(far, rim, 0.5) : rim, 1.2);
      // Windows: a few lit, most dark.
      for (double wy = top + 8; wy < base + 30; wy += 12) {
        for (double wx = bx + 5; wx < bx + bw - 8; wx += 10) {
          // About 12% of the windows are lit in the far row and 22% in the near one. Dark windows
          // are not drawn at all.
          if (wr.uni() < (layer == 0 ? 0.12 : 0.22)) {
            Rgb lit = mix(hex(0xffd36a), hex(0xffa040), wr.uni());
            // The halo comes before the pane, so the pane keeps its sharp edges.
            glow(cr, wx + 2, wy + 3, 7, lit, 0.35);
            setColor(cr, lit, layer == 0 ? 0.6 : 0.95);
            cairo_rectangle(cr, wx, wy, 4, 6);
            cairo_fill(cr);
          }
        }
      }
      // The next house may overlap by up to 6 units or leave a gap of up to 4, which breaks up the
      // row.
      x += bw + rng.range(-6, 4);
    }
  }
}

void paintTreesEasy(Canvas& cv) {
  Rng rng(101);
  // A tree line that leaves the middle open so the town reads behind it.
  treeRow(cv.cr(), rng, cv.uw(), 200, 45, 95, 26, hex(0x15172c), hex(0x6a74a8), 380, 620);
}

void paintSideTree(Canvas& cv, uint32_t seed, bool pineShape) {
  cairo_t* cr = cv.cr();
  Rng rng(seed);
  double w = cv.uw(), h = cv.uh();
  Rgb body = hex(0x0e0f20), rim = hex(0x7f8ac0);
  rimmed(
      cr,
      [&] {
        // A copy for each pass, so the crown's rim and body use the same circles.
        Rng l = rng;
        if (pineShape) {
          pine(cr, w / 2, h, h * 0.98, w * 0.95);
        } else {
          // A gnarled oak: trunk, two boughs and a wide crown.
          cairo_move_to(cr, w * 0.42, h);
          cairo_curve_to(cr, w * 0.45, h * 0.7, w * 0.38, h * 0.55, w * 0.3, h * 0.42);
          cairo_line_to(cr, w * 0.4, h * 0.4);
          cairo_curve_to(cr, w * 0.5, h * 0.5, w * 0.55, h * 0.5, w * 0.66, h * 0.38);
          cairo_line_to(cr, w * 0.7, h * 0.42);
          cairo_curve_to(cr, w * 0.6, h * 0.58, w * 0.58, h * 0.75, w * 0.6, h);
          cairo_close_path(cr);
          for (int i = 0; i < 16; ++i) {
            // Crown centres lie between 0.18 and 0.82 of the width and 0.1 and 0.42 of the height,
            // around the ends of the two boughs.
            double bx = w * l.range(0.18, 0.82), by = h * l.range(0.1, 0.42);
            cairo_new_sub_path(cr);
            cairo_arc(cr, bx, by, w * l.range(0.12, 0.2), 0, 2 * kPi);
          }
        }
      },
      body, rim, 1.6);
}

void paintForest(Canvas& cv, uint32_t seed, double base, double hMin, double hMax, Rgb body, Rgb rim, double gapFrom,
                 double gapTo) {
  // Fixes the spacing at 24 units and leaves the rest to treeRow. Limits of -1 and -1 give an
  // unbroken row.
  Rng rng(seed);
  treeRow(cv.cr(), rng, cv.uw(), base, hMin, hMax, 24, body, rim, gapFrom, gapTo);
}

void paintRidge(Canvas& cv, uint32_t seed, double base, double amp, double freq, Rgb body, Rgb rim, bool snow) {
  cairo_t* cr = cv.cr();
  double w = cv.uw(), h = cv.uh();
  std::vector<std::pair<double, double>> pts;
  for (double x = -4; x <= w + 4; x += 4) {
    double n = fbm(x / freq, 0.5, 5, seed);
    // The sine makes broad peaks spaced about 2.83 times freq, or 396 units for a freq of 140; the
    // seed shifts where they fall. Noise adds the rough detail.
    double peak = std::pow(std::fabs(std::sin(x / (freq * 0.9) + seed)), 1.5);
    // The two weights sum to 1, so the ridge stays between base and base - amp: y 60 to 260 for
    // the menu mountains.
    pts.push_back({x, base - amp * (0.55 * n + 0.45 * peak)});
  }
  // The points are computed once, so both rimmed passes and the snow clip follow exactly the same
  // line.
  auto shape = [&] {
    cairo_move_to(cr, -4, h + 4);
    for (auto& [x, y] : pts) cairo_line_to(cr, x, y);
    cairo_line_to(cr, w + 4, h + 4);
    cairo_close_path(cr);
  };
  rimmed(cr, shape, body, rim, 2.0);
  if (!snow) return;
  cairo_save(cr);
  shape();
  cairo_clip(cr);
  setColor(cr, hex(0xc8cdf0), 0.55);
  for (size_t i = 1; i + 1 < pts.size(); ++i) {
    auto [x, y] = pts[i];
    // Snow lies above 72% of the height. With base 260 and amp 200 the limit is y 116: a point at
    // y 80 gets a bar of 36 * 0.9 + 3 = 35.4, ending near the limit. Bars are 4.5 wide at a
    // spacing of 4, so they leave no gaps, and the clip trims them to the ridge.
    if (y < base - amp * 0.72) {
      cairo_rectangle(cr, x - 2, y, 4.5, (base - amp * 0.72 - y) * 0.9 + 3);
      cairo_fill(cr);
    }
  }
  cairo_restore(cr);
}

void paintMenuMountains(Canvas& cv) { paintRidge(cv, 111, 260, 200, 140, hex(0x2c2a5a), hex(0x8a90d0), true); }
void paintMenuHills(Canvas& cv) {
  cairo_t* cr = cv.cr();
  paintRidge(cv, 121, 250, 70, 200, hex(0x1d1b3c), hex(0x6c72b0), false);
  Rng rng(122);
  // The trees go over the finished ridge. Their ground strip, starting at 225, also covers the
  // lower part of the hills.
  treeRow(cr, rng, cv.uw(), 225, 25, 60, 30, hex(0x141430), hex(0x5a64a0), 300, 700);
}
void paintMenuGround(Canvas& cv) {
  cairo_t* cr = cv.cr();
  double w = cv.uw(), h = cv.uh();
  auto shape = [&] {
    cairo_move_to(cr, -4, h);
    // The ground line runs between y 22 and 40. The stones below start at y 55, so they lie on the
    // ground and none floats above it.
    for (double x = -4; x <= w + 4; x += 5) cairo_line_to(cr, x, 40 - 18 * fbm(x / 60.0, 0, 4, 131));
    cairo_line_to(cr, w + 4, h);
    cairo_close_path(cr);
  };
  rimmed(cr, shape, hex(0x0d0c1c), hex(0x5a5f98), 1.5);
  Rng rng(132);
  for (int i = 0; i < 40; ++i) {
    double x = rng.range(0, w), y = rng.range(55, h), r = rng.range(3, 9);
    setColor(cr, hex(0x24223c));
    // From pi to 2 pi is the upper half in cairo's downward y, and filling closes it with a flat
    // base.
    cairo_arc(cr, x, y, r, kPi, 2 * kPi);
    cairo_fill(cr);
  }
}

// --------------------------------------------------------------- stone
struct Opening {
  // crown is the top of the arch and spring the height where its curve meets the straight sides. y
  // grows downward, so crown has to be the smaller.
  double cx, crown, spring, halfWidth;  // an arch in wall units
};

// The arch of the tunnel mouth, in the units of the left wall image (the
// image's right edge is the middle of the stage).
constexpr Opening kArch{709.0, 22.0, 92.0, 80.0};

// Adds an arch to the path: straight sides and half an ellipse, made from a unit circle under a
// temporary scale. kArch gives radii of 80 and 70 with the left side at x 629. The sides run down
// to 400, below the 200-unit wall, so the opening has no sill.
void archPath(cairo_t* cr, const Opening& o, double grow) {
  double rx = o.halfWidth + grow, ry = o.spring - o.crown + grow;
  cairo_move_to(cr, o.cx - rx, 400);
  cairo_line_to(cr, o.cx - rx, o.spring);
  cairo_save(cr);
  cairo_translate(cr, o.cx, o.spring);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, kPi, 2 * kPi);
  // The points are already fixed in device space, so undoing the scale does not move them and
  // later strokes keep an even width.
  cairo_restore(cr);
  cairo_line_to(cr, o.cx + rx, 400);
  cairo_close_path(cr);
}

// Fills one rounded block at once. It draws two random numbers and shifts the base colour by up to
// 35%. With a corner radius of 3, width and height must be at least 6.
void stoneBlock(cairo_t* cr, Rng& rng, double x, double y, double w, double h, Rgb base) {
  Rgb c = mix(base, rng.uni() < 0.5 ? kStoneDark : kStoneLight, rng.range(0, 0.35));
  double r = 3;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
  cairo_close_path(cr);
  setColor(cr, c);
  // The path is kept so that it can clip the shading, which runs from a warm light at the top to a
  // dark lower edge.
  cairo_fill_preserve(cr);
  cairo_save(cr);
  cairo_clip(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(x, y, x + w * 0.3, y + h);
  cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.95, 0.85, 0.22);
  cairo_pattern_add_color_stop_rgba(g, 0.5, 1, 1, 1, 0);
  cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0.3);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  cairo_restore(cr);
  cairo_new_path(cr);
}

// The stone of the tunnel's front wall: courses of blocks with mortar, a
// coping along the top edge (the floor the monsters run on) and the half
// arch of the tunnel mouth at its right end.
void drawWall(cairo_t* cr, uint32_t seed, double w, double h, bool arch) {
  // Everything random comes from this seed, so the same arguments give the same stones. paintWall
  // and paintRubbleInto rely on that.
  Rng rng(seed);
  setColor(cr, kMortar);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
  // Coping stones along the top.
  double x = 0;
  while (x < w) {
    double bw = rng.range(34, 52);
    // The coping ends at y 13 and the courses start at 15, which leaves a line of mortar beneath
    // it.
    stoneBlock(cr, rng, x + 1, 1, bw - 2, 12, kStoneLight);
    x += bw;
  }
  double y = 15;
  int course = 0;
  while (y < h) {
    double ch = rng.range(20, 26);
    // Odd courses begin 10 to 30 units outside the left edge, so their joints fall away from those
    // of the course below. Even courses start at 0 and use no draw.
    x = (course % 2) ? -rng.range(10, 30) : 0;
    while (x < w) {
      double bw = rng.range(30, 58);
      // An inset of 1.2 on each side leaves joints of 2.4 units between neighbours.
      stoneBlock(cr, rng, x + 1.2, y + 1.2, bw - 2.4, ch - 2.4, kStone);
      x += bw;
    }
    y += ch;
    ++course;
  }
  // The tunnel's back wall stops here, whole and without an opening.
  if (!arch) return;
  // Voussoirs around the arch.
  double rx = kArch.halfWidth, ry = kArch.spring - kArch.crown;
  // Nine stones cover only the quarter from pi to 1.5 pi, as the image ends at the middle of the
  // arch. Each spans 10 degrees less a small joint, from the opening outward to 1.22 times its
  // radii.
  for (int i = 0; i < 9; ++i) {
    double a0 = kPi + i * (kPi / 2) / 9 + 0.01, a1 = kPi + (i + 1) * (kPi / 2) / 9 - 0.01;
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, kArch.cx, kArch.spring);
    auto pt = [&](double a, double k) { return std::pair{std::cos(a) * rx * k, std::sin(a) * ry * k}; };
    auto [x0, y0] = pt(a0, 1.0);
    auto [x1, y1] = pt(a0, 1.22);
    auto [x2, y2] = pt(a1, 1.22);
    auto [x3, y3] = pt(a1, 1.0);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_line_to(cr, x3, y3);
    cairo_close_path(cr);
    cairo_restore(cr);
    setColor(cr, kMortar);
    cairo_set_line_width(cr, 2.4);
    // The outline is stroked first and the fill then covers its inner half, leaving a thin mortar
    // line around the stone.
    cairo_stroke_preserve(cr);
    setColor(cr, mix(kStoneLight, kStone, rng.range(0.2, 0.6)));
    cairo_fill(cr);
  }
  // Jamb stones.
  for (double jy = kArch.spring; jy < h; jy += 24) {
    // Stones 17 wide from x 611 to 628, one unit short of the opening at 629.
    stoneBlock(cr, rng, kArch.cx - rx - 18, jy + 1, 17, 22, kStoneLight);
  }
  cairo_save(cr);
  // CLEAR erases to full transparency, so whatever lies behind the wall can show through. It comes
  // after all the stones because the courses were laid straight across the opening.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  archPath(cr, kArch, 0);
  cairo_fill(cr);
  cairo_restore(cr);
}

// Warm light of the torches inside the tunnel falling on the stone.
void torchLight(cairo_t* cr, double x, double y, double r, double a) {
  cairo_save(cr);
  // ATOP paints only where something is already drawn, so the light falls on the stone and the
  // cut-out arch stays transparent.
  cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
  glow(cr, x, y, r, hex(0xff9a40), a);
  cairo_restore(cr);
}

// Callers reset the matrix first, so the shading below covers 200 pixels. On a wall 400 pixels
// high it reaches full strength halfway down and holds it to the bottom.
void wallFinish(Canvas& cv, uint32_t seed) {
  cairo_t* cr = cv.cr();
  // addGrain skips fully transparent pixels, which leaves the arch open.
  addGrain(cv, 0.35, 5, seed);
  // Night shading: darker toward the bottom.
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 200);
  cairo_pattern_add_color_stop_rgba(g, 0, 0.1, 0.1, 0.3, 0.0);
  cairo_pattern_add_color_stop_rgba(g, 1, 0.05, 0.03, 0.12, 0.55);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  cairo_restore(cr);
}

void paintWall(Canvas& cv) {
  cairo_t* cr = cv.cr();
  // The picture's own unit is 1, so the painter doubles the scale itself: 710 by 200 wall units
  // fill 1420 by 400 pixels.
  cairo_scale(cr, 2, 2);
  drawWall(cr, 201, 710, 200, true);
  cairo_identity_matrix(cr);
  wallFinish(cv, 202);
  cairo_scale(cr, 2, 2);
  // Added after the night shading, so the glow is not darkened by it. Its centre is in the
  // opening, and the stone around the mouth catches it.
  torchLight(cr, kArch.cx, 120, 170, 0.45);
}

// Adds a random walk in 8-unit steps to the path, turning by up to 0.5 radians a step; the caller
// strokes it. At depth 0 each step has a 10% chance of a branch 0.35 as long, and branches do not
// branch again. A length of 80 gives ten steps, its branches of 28 four.
void crack(cairo_t* cr, Rng& rng, double x, double y, double len, double dir, int depth = 0) {
  cairo_move_to(cr, x, y);
  double a = dir;
  for (double l = 0; l < len; l += 8) {
    a += rng.range(-0.5, 0.5);
    x += std::cos(a) * 8;
    y += std::sin(a) * 8;
    cairo_line_to(cr, x, y);
    if (depth < 1 && rng.uni() < 0.1) {
      double bx = x, by = y;
      crack(cr, rng, bx, by, len * 0.35, a + rng.range(-1.0, 1.0), depth + 1);
      // The branch left the current point at its tip; this brings the main crack back to the fork.
      cairo_move_to(cr, bx, by);
    }
  }
}

// The wall after its blast: the same stones, cracked, scorched and chipped.
void drawRubble(cairo_t* cr, uint32_t seed) {
  // Works on a wall that drawWall has already put on this context, at the same scale, since it
  // uses the same coordinates.
  Rng rng(seed);
  // Damage stays on the stone, out of the arch.
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, 710, 200);
  archPath(cr, kArch, 0);
  // Under the even-odd rule the rectangle with the arch inside it becomes the wall without its
  // opening.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_clip(cr);
  // Scorch marks.
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
  for (int i = 0; i < 7; ++i) glow(cr, rng.range(300, 700), rng.range(20, 180), rng.range(40, 90), hex(0x0c0604), 0.7);
  cairo_restore(cr);
  // Cracks: a dark split with a lit lower lip.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (int i = 0; i < 12; ++i) {
    double x = rng.range(260, 700), y = rng.range(10, 190);
    // A crack takes a varying number of draws, so only its seed comes from the main stream. That
    // way a longer crack does not move the damage after it.
    uint64_t path = rng.next();
    double len = rng.range(40, 100), dir = rng.range(0, 2 * kPi);
    // Both passes rebuild the same crack from the seed: first a pale line shifted down and right
    // by 0.9, then the dark split over it, which leaves the pale edge showing.
    for (int pass = 0; pass < 2; ++pass) {
      Rng r(path);
      cairo_new_path(cr);
      cairo_save(cr);
      if (pass == 0) cairo_translate(cr, 0.9, 0.9);
      crack(cr, r, x, y, len, dir);
      cairo_restore(cr);
      if (pass == 0)
        setColor(cr, hex(0xd8c4a8), 0.4);
      else
        setColor(cr, hex(0x0e0806), 0.95);
      cairo_set_line_width(cr, pass == 0 ? 1.6 : 2.0);
      cairo_stroke(cr);
    }
  }
  // Chunks knocked out of the stones: dark pits with a lit lower edge.
  for (int i = 0; i < 10; ++i) {
    double cx = rng.range(280, 690), cy = rng.range(20, 185), r = rng.range(5, 12);
    cairo_new_path(cr);
    for (int k = 0; k < 7; ++k) {
      // Seven corners at 0.6 to 1.1 of the radius, flattened to 0.8 in height, make an irregular
      // chip. With no current point, the first line_to starts the outline.
      double a = k * 2 * kPi / 7, rr = r * rng.range(0.6, 1.1);
      cairo_line_to(cr, cx + std::cos(a) * rr, cy + std::sin(a) * rr * 0.8);
    }
    cairo_close_path(cr);
    setColor(cr, hex(0xcdb89c));
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_translate(cr, -1.2, -1.2);
    setColor(cr, hex(0x1a1210));
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_new_path(cr);
  }
  cairo_restore(cr);
  // Chipped notches along the top edge and holes.
  cairo_save(cr);
  // The clip has been released by now. The notches erase stone to transparency, 2 to 7 units deep,
  // and start at y -1 so that no sliver of the top edge survives.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  for (int i = 0; i < 9; ++i) {
    double x = rng.range(200, 690), w = rng.range(8, 22);
    cairo_move_to(cr, x, -1);
    cairo_line_to(cr, x + w * 0.3, rng.range(3, 7));
    cairo_line_to(cr, x + w * 0.7, rng.range(2, 6));
    cairo_line_to(cr, x + w, -1);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  // Loose stones heaped at the foot of the arch.
  for (int i = 0; i < 22; ++i) {
    // x runs from 599 to 699, partly inside the opening. These stones are drawn after both the
    // clip and the erasing, so they can lie in the cut-out mouth.
    double x = rng.range(kArch.cx - kArch.halfWidth - 30, kArch.cx - 10), y = rng.range(150, 190);
    double r = rng.range(4, 10);
    setColor(cr, kMortar);
    // The mortar disc, one unit down and right, gives each stone its shadow and separates it from
    // its neighbours.
    cairo_arc(cr, x + 1, y + 1, r, 0, 2 * kPi);
    cairo_fill(cr);
    setColor(cr, mix(kStone, kStoneLight, rng.uni()));
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    cairo_fill(cr);
  }
}

void paintRubbleInto(Canvas& cv) {
  cairo_t* cr = cv.cr();
  cairo_scale(cr, 2, 2);
  // The seed, size and finish are those of paintWall, so stones without damage match the intact
  // wall exactly. Changing one picture's seeds without the other's would make the wall jump when
  // they are swapped.
  drawWall(cr, 201, 710, 200, true);
  drawRubble(cr, 203);
  cairo_identity_matrix(cr);
  wallFinish(cv, 202);
  cairo_scale(cr, 2, 2);
  torchLight(cr, kArch.cx, 120, 170, 0.4);
  // Leaves the context unscaled again, as it was before the call.
  cairo_identity_matrix(cr);
}

void paintRubble(Canvas& cv) { paintRubbleInto(cv); }

// A wall piece is a crop of the blasted wall at the place the piece takes
// on the stage, with broken edges where it borders a hole.
struct Piece {
  // Position and size on the 710 by 200 wall; the flags say which edges are torn. The pixel sizes
  // in pictures() are about twice w and h.
  double x, y, w, h;  // in left-wall units
  bool brokenL, brokenR, brokenT, brokenB;
};

// Stage places of the pieces of the left wall, measured from the wall
// image's top-left corner (the wall's left edge is at cx-709, its top at cy+30).
const std::map<std::string, Piece> kPieces = {
    {"p1", {541.0, 0.15, 168.0, 56.7, true, false, false, true}},
    {"p2", {450.0, 115.5, 176.0, 60.0, true, true, true, false}},
    {"p3", {452.0, 0.0, 44.0, 58.0, true, true, false, true}},
    {"p4", {594.5, 56.5, 31.0, 60.0, false, false, true, true}},
    {"p5", {20.1, 0.0, 433.0, 200.0, false, true, false, false}},
    {"p6", {594.5, 71.9, 31.0, 45.0, false, false, true, false}},
    {"p7", {594.5, 56.5, 31.0, 60.0, false, false, true, true}},
};

// Continues the path to (x1, y1), straight or torn. The current point must already be at (x0, y0).
// A straight edge uses no random numbers.
void jaggedEdge(cairo_t* cr, Rng& rng, double x0, double y0, double x1, double y1, bool broken, double depth) {
  if (!broken) {
    cairo_line_to(cr, x1, y1);
    return;
  }
  double len = std::hypot(x1 - x0, y1 - y0);
  // One tooth for about every 5 units, at least two steps: an edge of 168 gives 33 steps.
  int steps = std::max(2, int(len / 5));
  double nx = (y1 - y0) / len, ny = -(x1 - x0) / len;  // points inward for a clockwise path
  for (int i = 1; i < steps; ++i) {
    double t = double(i) / steps;
    double d = rng.range(0.2, 1.0) * depth;
    // For the top edge, drawn left to right, (nx, ny) is (0, -1), and subtracting it moves the
    // point down into the piece. The tears bite inward by 20% to 100% of depth and never leave the
    // canvas.
    cairo_line_to(cr, x0 + (x1 - x0) * t - nx * d, y0 + (y1 - y0) * t - ny * d);
  }
  cairo_line_to(cr, x1, y1);
}

void paintPiece(Canvas& cv, const std::string& name) {
  // at() throws for a name that is not in kPieces, so a new piece needs an entry there as well as
  // in pictures().
  const Piece& p = kPieces.at(name);
  Canvas wall(1420, 400);
  // The whole blasted wall is painted again for each piece, so a piece shows exactly the stones,
  // cracks and light of its place in the rubble picture.
  paintRubbleInto(wall);
  cairo_t* cr = cv.cr();
  // Sizes are rounded to whole pixels, so the two scales can differ a little: p1 gets 336 / 168 =
  // 2 across and 113 / 56.7 = 1.993 down.
  double sx = cv.width() / p.w, sy = cv.height() / p.h;
  cairo_scale(cr, sx, sy);
  Rng rng(std::hash<std::string>{}(name));
  // Tears scale with the shorter side within 2 to 7 units: p4 gets 31 * 0.18 = 5.6, while p1 would
  // get 10.2 and is held at 7.
  double depth = std::min({p.w, p.h}) * 0.18;
  depth = std::clamp(depth, 2.0, 7.0);
  double W = p.w, H = p.h;
  auto outline = [&] {
    // A copy, so that the break face and the crop get the same teeth.
    Rng r2 = rng;
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 0);
    jaggedEdge(cr, r2, 0, 0, W, 0, p.brokenT, depth);
    jaggedEdge(cr, r2, W, 0, W, H, p.brokenR, depth);
    jaggedEdge(cr, r2, W, H, 0, H, p.brokenB, depth);
    jaggedEdge(cr, r2, 0, H, 0, 0, p.brokenL, depth);
    cairo_close_path(cr);
  };
  // Clean, lighter break faces under the crop.
  outline();
  cairo_save(cr);
  cairo_clip(cr);
  setColor(cr, hex(0xa89278));
  cairo_paint(cr);
  cairo_restore(cr);
  // The crop itself, inset by the break face on broken edges.
  const double lip = 1.8;
  cairo_save(cr);
  cairo_translate(cr, p.brokenL ? lip : 0, p.brokenT ? lip : 0);
  // The crop shrinks by 1.8 units at each broken edge, where the pale layer beneath stays visible
  // as the break. Whole edges stay flush: p1 is shifted right by 1.8 and narrowed to 166.2 of 168.
  cairo_scale(cr, (W - (p.brokenL ? lip : 0) - (p.brokenR ? lip : 0)) / W,
              (H - (p.brokenT ? lip : 0) - (p.brokenB ? lip : 0)) / H);
  outline();
  cairo_clip(cr);
  // The wall surface has two pixels to a unit, so halving the scale turns its pixels back into
  // units. The offsets are then in its pixels: x 541 becomes -1082.
  cairo_scale(cr, 0.5, 0.5);
  cairo_set_source_surface(cr, wall.surface(), -p.x * 2, -p.y * 2);
  cairo_paint(cr);
  cairo_restore(cr);
  // Anything the crop left transparent (the arch) stays transparent.
  cairo_save(cr);
  // DEST_IN keeps what is drawn only as far as the wall is opaque there. Without it the pale break
  // face would fill the parts of a piece that lie over the arch.
  cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
  cairo_scale(cr, 0.5, 0.5);
  cairo_set_source_surface(cr, wall.surface(), -p.x * 2, -p.y * 2);
  // Repeats the border pixels, so filtering at the wall's edge cannot mix in transparency.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_paint(cr);
  cairo_restore(cr);
}

void paintTunnel(Canvas& cv) {
  cairo_t* cr = cv.cr();
  cairo_scale(cr, 2, 2);
  double w = 533, h = 200, mid = 266.5;
  // Back stone of the vault, in shadow.
  Canvas stone(cv.width(), cv.height());
  cairo_scale(stone.cr(), 2, 2);
  // Painted on its own canvas, so the grain touches only the back stone and not the passage and
  // torches added later.
  drawWall(stone.cr(), 301, w, h, false);
  cairo_identity_matrix(stone.cr());
  addGrain(stone, 0.3, 5, 302);
  // Both canvases have the same pixel size, so the copy is made unscaled; the doubled scale comes
  // back further down.
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, stone.surface(), 0, 0);
  cairo_paint(cr);
  cairo_set_source_rgba(cr, 0.05, 0.03, 0.08, 0.55);
  cairo_paint(cr);
  cairo_scale(cr, 2, 2);
  // Inside the tunnel it is dark: only near the lit mouth does stone show.
  cairo_pattern_t* shadow = cairo_pattern_create_radial(mid, 110, 70, mid, 110, 240);
  cairo_pattern_add_color_stop_rgba(shadow, 0, 0.02, 0.01, 0.02, 0.0);
  cairo_pattern_add_color_stop_rgba(shadow, 1, 0.02, 0.01, 0.02, 0.88);
  cairo_set_source(cr, shadow);
  cairo_paint(cr);
  cairo_pattern_destroy(shadow);
  // The passage receding into the dark: nested arches.
  for (int i = 0; i < 7; ++i) {
    double k = 1.0 - i * 0.12;
    Opening o{mid, 24 + i * 7.0, 100 + i * 1.0, 74 * k};
    Rgb c = mix(hex(0x4a3a32), hex(0x0a0608), i / 6.0);
    setColor(cr, c);
    archPath(cr, o, 0);
    cairo_fill(cr);
  }
  setColor(cr, hex(0x030204));
  archPath(cr, Opening{mid, 70, 104, 24}, 0);
  cairo_fill(cr);
  // Floor in perspective.
  cairo_pattern_t* fl = cairo_pattern_create_linear(0, 104, 0, h);
  cairo_pattern_add_color_stop_rgb(fl, 0, 0.12, 0.09, 0.08);
  cairo_pattern_add_color_stop_rgb(fl, 1, 0.36, 0.28, 0.22);
  cairo_set_source(cr, fl);
  // A trapezoid 48 wide at the far end and 240 at the front. It comes after the arches, whose
  // sides run down past the floor.
  cairo_move_to(cr, mid - 24, 104);
  cairo_line_to(cr, mid + 24, 104);
  cairo_line_to(cr, mid + 120, h);
  cairo_line_to(cr, mid - 120, h);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_pattern_destroy(fl);
  // Torches on both sides of the mouth.
  for (double tx : {mid - 62.0, mid + 62.0}) {
    glow(cr, tx, 58, 70, hex(0xff8a30), 0.55);
    setColor(cr, hex(0x2a1a10));
    cairo_rectangle(cr, tx - 2, 60, 4, 16);
    cairo_fill(cr);
    glow(cr, tx, 54, 10, hex(0xffe080), 1.0);
    setColor(cr, hex(0xffb040));
    cairo_move_to(cr, tx - 4, 60);
    cairo_curve_to(cr, tx - 5, 52, tx, 50, tx, 44);
    cairo_curve_to(cr, tx + 2, 50, tx + 5, 53, tx + 4, 60);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
}

void paintLedge(Canvas& cv) {
  cairo_t* cr = cv.cr();
  cairo_scale(cr, 2, 2);
  Rng rng(401);
  double w = 295, h = 20;
  // Underside shadow and stones; the inner (right) end is broken off.
  auto outline = [&] {
    Rng r = rng;
    cairo_move_to(cr, 0, 1);
    cairo_line_to(cr, w - 14, 1);
    cairo_line_to(cr, w - 4, 3);
    cairo_line_to(cr, w - 1, 8);
    cairo_line_to(cr, w - 6, 12);
    cairo_line_to(cr, w - 3, 16);
    cairo_line_to(cr, w - 16, h - 1);
    // Goes back along the underside from right to left, each 9-unit step ending 1 to 3.5 units
    // above the bottom, for a rough lower edge.
    for (double x = w - 16; x > 0; x -= 9) cairo_line_to(cr, x, h - r.range(1, 3.5));
    cairo_line_to(cr, 0, h - 2);
    cairo_close_path(cr);
  };
  outline();
  cairo_save(cr);
  // Everything up to the restore is cut to the outline, so blocks may start left of the ledge and
  // run past its broken end.
  cairo_clip(cr);
  setColor(cr, kMortar);
  cairo_paint(cr);
  double x = -8;
  // The blocks have their own seed, so a change to the outline does not shift them.
  Rng br(402);
  while (x < w) {
    double bw = br.range(30, 50);
    stoneBlock(cr, br, x + 1, 1.5, bw - 2, 16, kStone);
    x += bw;
  }
  setColor(cr, kStoneLight);
  cairo_rectangle(cr, 0, 1, w, 2.2);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_identity_matrix(cr);
  addGrain(cv, 0.3, 4, 403);
}

// --------------------------------------------------------------- effects
Rgb fireColour(double heat) {
  // heat 1: white core, 0.7 yellow, 0.45 orange, 0.25 red, 0 smoke.
  if (heat > 0.8) return mix(hex(0xffe890), hex(0xffffff), (heat - 0.8) / 0.2);
  // Each range starts with the colour where the one below it ends, so there are no steps. Heat
  // 0.65 lies (0.65 - 0.55) / 0.25 = 0.4 of the way from orange to yellow. Heat must be within 0
  // to 1.
  if (heat > 0.55) return mix(hex(0xffa028), hex(0xffe890), (heat - 0.55) / 0.25);
  if (heat > 0.3) return mix(hex(0xd8401a), hex(0xffa028), (heat - 0.3) / 0.25);
  return mix(hex(0x3a3238), hex(0xd8401a), heat / 0.3);
}

// One explosion frame at time t in [0, 1) into a square of `size` pixels.
void explosionFrame(Canvas& cv, int ox, int size, double t, uint32_t seed) {
  double c = size / 2.0;
  // Grows fast and then hardly at all: for 256 pixels the radius is 41 at the start, 123 at t 0.5
  // and close to 128 at the end.
  double radius = size * (0.16 + 0.3 * smooth(0, 0.5, t) + 0.04 * t);
  // Falls from 1.15 to below zero, so the fire turns from white to smoke as t grows.
  double heatBase = 1.15 - 1.5 * t;
  // Full strength until t 0.65, then out by 1.
  double fade = 1 - smooth(0.65, 1.0, t);
  cv.flush();
  for (int y = 0; y < size; ++y) {
    uint32_t* px = cv.row(y);
    for (int x = 0; x < size; ++x) {
      double dx = x - c, dy = y - c - t * size * 0.08;  // smoke rises
      double d = std::hypot(dx, dy) / radius;
      double n = fbm(dx / (size * 0.12) + t * 2.5, dy / (size * 0.12) - t * 3.0, 4, seed);
      // Noise moves the edge in or out by up to 0.45 of the radius, which turns the disc into a
      // ragged cloud. Points beyond 1 stay empty.
      double shape = d - (n - 0.5) * 0.9;
      if (shape > 1.0) continue;
      double density = smooth(1.0, 0.6, shape) * fade;
      if (t > 0.45) density *= smooth(0.1, 0.5, n + 0.3 * (1 - t));  // break up
      // Hotter toward the middle, where shape is small, and cooler where the noise is dense.
      double heat = std::clamp(heatBase + (1 - shape) * 0.5 - n * 0.3, 0.0, 1.0);
      Rgb col = fireColour(heat);
      double a = std::clamp(density, 0.0, 1.0);
      if (a <= 0.004) continue;
      auto ch = [&](double v) { return uint32_t(std::clamp(v * a, 0.0, 1.0) * 255); };
      // Stores the pixel without blending, so the frame must be empty. The loops stay within size,
      // so a frame cannot spill into the next.
      px[ox + x] = (uint32_t(a * 255) << 24) | (ch(col.r) << 16) | (ch(col.g) << 8) | ch(col.b);
    }
  }
  cv.markDirty();
  // Flying sparks in the first half.
  if (t < 0.6) {
    cairo_t* cr = cv.cr();
    // The same seed in every frame gives each spark the same angle and speed, so it travels
    // outward from frame to frame instead of jumping about.
    Rng rng(seed);
    const double px = size / 128.0;  // the sparks were first drawn for 128-pixel frames
    for (int i = 0; i < 14; ++i) {
      double a = rng.range(0, 2 * kPi), sp = rng.range(0.5, 1.0);
      // Sparks stop at 0.47 of the frame, 120 of the 128 pixels from centre to edge, so streaks
      // with round ends do not cross into the next frame.
      double r0 = radius * 0.6, r1 = std::min(size * 0.47, radius * (0.8 + sp * 1.2 * t / 0.6));
      cairo_set_line_width(cr, 1.6 * px);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      setColor(cr, hex(0xffd060), 0.9 * (1 - t / 0.6));
      // The streak is up to 10 scaled pixels long and does not start inside 0.6 of the fireball.
      const double tail = std::max(r0, r1 - 10 * px);
      cairo_move_to(cr, ox + c + std::cos(a) * tail, c + std::sin(a) * tail);
      cairo_line_to(cr, ox + c + std::cos(a) * r1, c + std::sin(a) * r1);
      cairo_stroke(cr);
    }
  }
}

// Frames of 128 units drawn at two pixels a unit, like every other picture.
void paintExplosionSheet(Canvas& cv) {
  const int frame = 256, frames = 16;
  // Fifteen frames with t from 0 to 14/15. Sixteen frames of 256 fill the width of 4096 set in
  // pictures(), so the two must change together.
  for (int i = 0; i < frames - 1; ++i) explosionFrame(cv, i * frame, frame, i / double(frames - 1), 501);
  // The last frame stays empty: the blast sprite rests on it between blasts.
}

void paintSparkSheet(Canvas& cv) {
  const int frame = 192, frames = 20;
  cairo_t* cr = cv.cr();
  Rng rng(601);
  // Angles and lengths are drawn once for the whole sheet, so the same twelve rays move through
  // all the frames.
  std::vector<double> angles(12), lengths(12);
  for (int i = 0; i < 12; ++i) {
    angles[i] = i * 2 * kPi / 12 + rng.range(-0.2, 0.2);
    lengths[i] = rng.range(0.6, 1.0);
  }
  for (int f = 0; f < frames; ++f) {
    double c = frame / 2.0, ox = f * frame + c;
    double phase = f / double(frames);  // loops: frame 20 leads into frame 1
    // Two full pulses over the sheet, so the glow ends at the size it began with.
    double pulse = 0.5 + 0.5 * std::cos(phase * 2 * kPi * 2);
    glow(cr, ox, c, 60 + 22 * pulse, hex(0x60d8ff), 0.55);
    glow(cr, ox, c, 22 + 8 * pulse, hex(0xffffff), 1.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 12; ++i) {
      // Over the sheet the rays turn by 60 degrees, twice their spacing, so at the end each is
      // near the starting place of the ray two further on.
      double a = angles[i] + phase * 2 * kPi / 6;
      // Each ray flickers between 55% and 100% of its length, out of step with the others. At most
      // 84 of the 96 pixels to the frame edge are used.
      double len = 84 * lengths[i] * (0.55 + 0.45 * std::fabs(std::sin(phase * 2 * kPi * 2 + i)));
      // A wide blue stroke first, then a thin white one on top, so each ray has a bright core.
      for (int pass = 0; pass < 2; ++pass) {
        cairo_set_line_width(cr, pass ? 2.2 : 6);
        if (pass)
          setColor(cr, hex(0xffffff), 0.95);
        else
          setColor(cr, hex(0x7fe8ff), 0.45);
        cairo_move_to(cr, ox + std::cos(a) * 14, c + std::sin(a) * 14);
        cairo_line_to(cr, ox + std::cos(a) * len, c + std::sin(a) * len);
        cairo_stroke(cr);
      }
    }
    // Ring that expands through the loop.
    setColor(cr, hex(0xb0f4ff), 0.6 * (1 - phase));
    cairo_set_line_width(cr, 2);
    cairo_arc(cr, ox, c, 20 + 70 * phase, 0, 2 * kPi);
    cairo_stroke(cr);
  }
}

void paintMuzzleFlash(Canvas& cv) {
  cairo_t* cr = cv.cr();
  cairo_scale(cr, 2, 2);
  double x = 13, y = 25;  // the muzzle
  glow(cr, x + 4, y, 22, hex(0xffa030), 0.8);
  // Draws one flame along the x axis and turns it by a around the muzzle: 2 * wid across at the
  // root and pointed at len. The longest reaches x 37 of the 38 units.
  auto petal = [&](double a, double len, double wid, Rgb c) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, a);
    cairo_move_to(cr, 0, -wid);
    cairo_curve_to(cr, len * 0.5, -wid, len * 0.8, -wid * 0.3, len, 0);
    cairo_curve_to(cr, len * 0.8, wid * 0.3, len * 0.5, wid, 0, wid);
    cairo_close_path(cr);
    setColor(cr, c);
    cairo_fill(cr);
    cairo_restore(cr);
  };
  for (auto [a, len] : {std::pair{0.0, 24.0}, {-0.8, 15.0}, {0.8, 15.0}, {-1.5, 10.0}, {1.5, 10.0}})
    petal(a, len, 5, hex(0xff9a2a));
  // Shorter, narrower yellow flames over the orange ones leave an orange border; the white glow
  // then covers the roots.
  for (auto [a, len] : {std::pair{0.0, 18.0}, {-0.8, 10.0}, {0.8, 10.0}}) petal(a, len, 3, hex(0xffe070));
  glow(cr, x + 2, y, 7, hex(0xffffff), 1.0);
}

void paintTracer(Canvas& cv) {
  cairo_t* cr = cv.cr();
  cairo_scale(cr, 2, 2);
  // Head on the right, tail fading to the left.
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 70, 0);
  // The tail keeps a colour at zero alpha, so it fades without turning dark.
  cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.4, 0.1, 0);
  cairo_pattern_add_color_stop_rgba(g, 0.7, 1, 0.55, 0.15, 0.6);
  cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.8, 0.3, 0.9);
  cairo_set_source(cr, g);
  cairo_move_to(cr, 0, 7);
  cairo_curve_to(cr, 30, 3, 55, 2, 64, 2.5);
  // The right half of a circle makes the round nose, ending at x 68.5 of 70; the curves before and
  // after meet it from the pointed tail.
  cairo_arc(cr, 64, 7, 4.5, -kPi / 2, kPi / 2);
  cairo_curve_to(cr, 55, 12, 30, 11, 0, 7);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  // A thinner white core that starts 20 units from the tail, so the end of the streak stays purely
  // orange.
  cairo_pattern_t* core = cairo_pattern_create_linear(20, 0, 70, 0);
  cairo_pattern_add_color_stop_rgba(core, 0, 1, 0.9, 0.6, 0);
  cairo_pattern_add_color_stop_rgba(core, 1, 1, 1, 0.9, 1);
  cairo_set_source(cr, core);
  cairo_move_to(cr, 20, 7);
  cairo_curve_to(cr, 40, 5.5, 58, 5, 64, 5);
  cairo_arc(cr, 64, 7, 2, -kPi / 2, kPi / 2);
  cairo_curve_to(cr, 58, 9, 40, 8.5, 20, 7);
  cairo_fill(cr);
  cairo_pattern_destroy(core);
}

void paintFlash(Canvas& cv) {
  cairo_t* cr = cv.cr();
  double c = cv.width() / 2.0;
  // Solid out to 0.55 of the radius and clear at the edge of the square. Gradients repeat their
  // last stop outside, so the corners are transparent too.
  cairo_pattern_t* g = cairo_pattern_create_radial(c, c, 0, c, c, c);
  cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
  cairo_pattern_add_color_stop_rgba(g, 0.55, 1, 0.98, 0.85, 1);
  cairo_pattern_add_color_stop_rgba(g, 0.8, 1, 0.85, 0.5, 0.6);
  cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.7, 0.3, 0);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
}

// Pixel sizes serve as drawing units here and in paintBar, which holds while these pictures have a
// unit of 1.
void paintLetterbox(Canvas& cv) {
  verticalGradient(cv.cr(), cv.width(), cv.height(), {{0, hex(0x05040a)}, {0.5, hex(0x110d1c)}, {1, hex(0x05040a)}});
}

void paintBar(Canvas& cv, Rgb low, Rgb high) {
  cairo_t* cr = cv.cr();
  double w = cv.width(), h = cv.height();
  // The lightest line lies at 35% of the height and the colour darkens to low at the bottom, which
  // makes the flat bar look rounded.
  verticalGradient(cr, w, h, {{0, high}, {0.35, mix(high, hex(0xffffff), 0.35)}, {0.5, high}, {1, low}});
}
void paintEnergyBar(Canvas& cv) { paintBar(cv, hex(0x0f7a3a), hex(0x48e07a)); }
void paintKillBar(Canvas& cv) { paintBar(cv, hex(0xb07000), hex(0xffd23a)); }

// The canvas has width * unit by height * unit pixels, and paint gets it already scaled by unit:
// the moon's 100 units at 2 become 200 pixels. Entries without a unit give their size in pixels,
// and several of their painters scale by 2 themselves, so giving them a unit too would double the
// scale twice.
struct Picture {
  int width, height;  // in units
  std::function<void(Canvas&)> paint;
  double unit = 1;  // pixels per unit
};

const std::map<std::string, Picture>& pictures() {
  // Built on the first call and kept until the program ends, so references and iterators into it
  // stay valid. The map sorts by name, which is also the order of --list.
  static const std::map<std::string, Picture> table = {
      {"backdrop-easy", {960, 640, paintBackdropEasy, 2}},
      {"backdrop-hard", {960, 640, paintBackdropHard, 2}},
      {"backdrop-intro", {960, 640, paintIntroBackdrop, 2}},
      {"menu-sky", {1200, 800, paintMenuSky}},
      {"credits-background", {1200, 800, paintCreditsBackground}},
      {"clouds-easy", {1600, 440, paintCloudsEasy, 2}},
      {"clouds-hard", {1200, 360, paintCloudsHard, 2}},
      {"clouds-menu", {1200, 360, paintCloudsMenu, 2}},
      {"moon", {100, 100, paintMoon, 2}},
      {"town", {1000, 300, paintTown, 2}},
      {"trees-easy", {1000, 300, paintTreesEasy, 2}},
      {"tree-left", {180, 340, [](Canvas& c) { paintSideTree(c, 141, false); }, 2}},
      {"tree-right", {170, 330, [](Canvas& c) { paintSideTree(c, 142, true); }, 2}},
      {"forest-mid",
       {1000, 300, [](Canvas& c) { paintForest(c, 151, 190, 50, 90, hex(0x2a1830), hex(0x9a6a8a), -1, -1); }, 2}},
      {"forest-short",
       {1000, 300, [](Canvas& c) { paintForest(c, 152, 220, 35, 70, hex(0x1a0e20), hex(0x8a5070), 400, 600); }, 2}},
      {"forest-near",
       {1000, 340, [](Canvas& c) { paintForest(c, 153, 330, 150, 260, hex(0x0c0610), hex(0x7a4060), 300, 700); }, 2}},
      {"menu-mountains", {1100, 300, paintMenuMountains, 2}},
      {"menu-hills", {1000, 300, paintMenuHills, 2}},
      {"menu-ground", {1000, 120, paintMenuGround, 2}},
      {"tunnel", {1066, 400, paintTunnel}},
      {"wall", {1420, 400, paintWall}},
      {"rubble", {1420, 400, paintRubble}},
      {"p1", {336, 113, [](Canvas& c) { paintPiece(c, "p1"); }}},
      {"p2", {352, 120, [](Canvas& c) { paintPiece(c, "p2"); }}},
      {"p3", {88, 116, [](Canvas& c) { paintPiece(c, "p3"); }}},
      {"p4", {62, 120, [](Canvas& c) { paintPiece(c, "p4"); }}},
      {"p5", {866, 400, [](Canvas& c) { paintPiece(c, "p5"); }}},
      {"p6", {62, 90, [](Canvas& c) { paintPiece(c, "p6"); }}},
      {"p7", {62, 120, [](Canvas& c) { paintPiece(c, "p7"); }}},
      {"ledge", {590, 40, paintLedge}},
      {"explosion-sheet", {4096, 256, paintExplosionSheet}},
      {"spark-sheet", {3840, 192, paintSparkSheet}},
      {"muzzle-flash", {76, 100, paintMuzzleFlash}},
      {"tracer", {140, 28, paintTracer}},
      {"flash", {600, 600, paintFlash}},
      {"letterbox", {3000, 300, paintLetterbox}},
      {"energy-bar", {188, 36, paintEnergyBar}},
      {"kill-bar", {16, 36, paintKillBar}},
  };
  return table;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--list") {
    // Prints sizes in pixels, worked out in the same way as for the canvas below.
    for (auto& [name, pic] : pictures())
      std::printf("%s %dx%d\n", name.c_str(), int(pic.width * pic.unit), int(pic.height * pic.unit));
    return 0;
  }
  // fail() does not return, so the code below can rely on both arguments, and after the lookup on
  // a found entry.
  if (argc != 3) fail("usage: tg-paint <picture> <out.png> | --list");
  auto it = pictures().find(argv[1]);
  if (it == pictures().end()) fail(std::string("unknown picture ") + argv[1]);
  const Picture& pic = it->second;
  Canvas canvas(int(pic.width * pic.unit), int(pic.height * pic.unit));
  // Must come before paint: the painters take their size from uw() and uh(), which divide by the
  // unit.
  canvas.setUnit(pic.unit);
  pic.paint(canvas);
  canvas.save(argv[2]);
  return 0;
}
