// tg-raster: turns the SVG art of Tunnel Gunner into PNGs with librsvg, and
// composes the pictures with text (panels, buttons with labels, the logo)
// from the recipes in art/compose.txt.
//
//   tg-raster svg <in.svg> <out.png> <W>x<H> [--id a,b,..] [--region x,y,w,h] [--pressed] [--flip]
//   tg-raster walk <gunman.svg> <out.png>
//   tg-raster compose <recipes.txt> <picture> <out.png> --font <ttf> --assets <dir>
//   tg-raster contact <out.png> <assets dir> <manifest> --font <ttf>
//   tg-raster screens <out.png> <shots list> --font <ttf>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common.hpp"
#include "svg.hpp"
#include "text.hpp"

using namespace tg;

namespace tg {
// Declared in the named namespace tg, ahead of the unnamed one, because the definition lies
// outside this source file. main returns its result as the exit code of the program.
int contactSheet(const std::string& out, const std::string& assets, const std::string& manifest,
                 const std::string& font);
int screensSheet(const std::string& out, const std::string& list, const std::string& font);
}  // namespace tg

namespace {

// Empty items in the middle are kept, but a separator at the end adds none: "a,,b" gives three
// items and "a," gives one. An empty string gives an empty list.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::stringstream ss(s);
  std::string item;
  while (std::getline(ss, item, sep)) out.push_back(item);
  return out;
}

// w and h can be relied on only when this returns true, so callers must check it before using
// them.
bool parseSize(const std::string& s, int& w, int& h) { return std::sscanf(s.c_str(), "%dx%d", &w, &h) == 2; }

// A pressed button sinks a little and darkens.
void pressEffect(Canvas& cv) {
  // The picture is drawn back onto its own canvas, so it needs a copy to read from while the
  // original is wiped.
  Canvas copy(cv.width(), cv.height());
  cairo_set_source_surface(copy.cr(), cv.surface(), 0, 0);
  cairo_paint(copy.cr());
  cairo_t* cr = cv.cr();
  cairo_save(cr);
  // cmdCompose leaves its recipe scale on the context. Without this reset the copy, which is
  // already in pixels, would be scaled a second time.
  cairo_identity_matrix(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  double w = cv.width(), h = cv.height();
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  // Shrinks about the centre, then moves down by 2% of the height. On a canvas 100 high the copy
  // covers 5 to 99, so it sinks yet stays inside the canvas.
  cairo_translate(cr, w / 2, h / 2 + h * 0.02);
  cairo_scale(cr, 0.94, 0.94);
  cairo_translate(cr, -w / 2, -h / 2);
  cairo_set_source_surface(cr, copy.surface(), 0, 0);
  cairo_paint(cr);
  cairo_identity_matrix(cr);
  // ATOP tints only where the picture already has paint, so the transparent surroundings of a
  // button stay transparent.
  cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
  cairo_set_source_rgba(cr, 0.05, 0.02, 0.0, 0.3);
  cairo_paint(cr);
  cairo_restore(cr);
}

// Mirrors left to right. It builds on the current matrix instead of resetting it, so the context
// must be in plain pixels when this is called.
void flipEffect(Canvas& cv) {
  Canvas copy(cv.width(), cv.height());
  cairo_set_source_surface(copy.cr(), cv.surface(), 0, 0);
  cairo_paint(copy.cr());
  cairo_t* cr = cv.cr();
  cairo_save(cr);
  // SOURCE replaces pixels instead of blending, so transparent parts of the mirrored copy also
  // erase what was there before.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  // The two steps together send x to width - x; the scale alone would put the picture left of the
  // canvas.
  cairo_translate(cr, cv.width(), 0);
  cairo_scale(cr, -1, 1);
  cairo_set_source_surface(cr, copy.surface(), 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
}

int cmdSvg(int argc, char** argv) {
  if (argc < 5) fail("usage: tg-raster svg <in.svg> <out.png> <W>x<H> [options]");
  Svg svg(argv[2]);
  int w, h;
  if (!parseSize(argv[4], w, h)) fail("bad size " + std::string(argv[4]));
  // Without --region the whole view box is drawn, stretched or fitted as renderRegion decides for
  // the given size.
  Box region = svg.viewBox();
  std::vector<std::string> ids;
  bool pressed = false, flip = false;
  for (int i = 5; i < argc; ++i) {
    std::string a = argv[i];
    // An option that needs a value but stands last fails the i + 1 test and falls through to the
    // unknown option error.
    if (a == "--id" && i + 1 < argc)
      ids = split(argv[++i], ',');
    else if (a == "--region" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%lf,%lf,%lf,%lf", &region.x, &region.y, &region.w, &region.h) != 4)
        fail("bad region");
    } else if (a == "--pressed")
      pressed = true;
    else if (a == "--flip")
      flip = true;
    else
      fail("unknown option " + a);
  }
  Canvas cv(w, h);
  svg.renderRegion(cv.cr(), region, w, h, ids);
  if (flip) flipEffect(cv);
  if (pressed) pressEffect(cv);
  cv.save(argv[3]);
  return 0;
}

// The gunman's walk: seven frames of 250 x 250, legs swinging about the hip
// and the body bobbing, drawn from the layers of gunman.svg.
int cmdWalk(int argc, char** argv) {
  if (argc != 4) fail("usage: tg-raster walk <gunman.svg> <out.png>");
  Svg svg(argv[2]);
  const int frame = 250, frames = 7;
  const double scale = 2.0;           // frame pixels per gunman unit
  const double hipX = 50, hipY = 96;  // the hip joint in gunman.svg
  const double midX = 52, midY = 70;  // the point put at the frame's centre
  Canvas cv(frame * frames, frame);
  cairo_t* cr = cv.cr();
  for (int i = 0; i < frames; ++i) {
    // The seven phases divide a full circle evenly and an eighth would equal the first, so the
    // strip loops without a doubled frame.
    double phase = 2 * M_PI * i / frames;
    double swing = 26.0 * std::sin(phase) * M_PI / 180;
    // Negative y is up. The body is highest, 2 units or 4 pixels, when the legs pass each other,
    // and lowest when they are widest apart. Frame 0 has swing 0 and bob -2; frame 2 has a swing
    // of about 25 degrees and a bob of about -0.4.
    double bob = -2.0 * std::fabs(std::cos(phase));
    // Starts from the identity each time, which throws away the rotation or shift of the previous
    // layer. The point (midX, midY) lands in the middle of frame i, 4 pixels below centre plus the
    // bob: for frame 1 that is x = 375.
    auto place = [&] {
      cairo_identity_matrix(cr);
      cairo_translate(cr, i * frame + frame / 2.0, frame / 2.0 + 4);
      cairo_scale(cr, scale, scale);
      cairo_translate(cr, -midX, -midY + bob);
    };
    // Moves the hip to the origin, rotates, and moves it back, so the joint stays fixed to the
    // body while the leg turns.
    auto leg = [&](const char* id, double angle) {
      place();
      cairo_translate(cr, hipX, hipY);
      cairo_rotate(cr, angle);
      cairo_translate(cr, -hipX, -hipY);
      svg.renderLayer(cr, id);
    };
    // The matching restore drops the clip and brings back the pixel matrix, which the next frame's
    // clip rectangle depends on.
    cairo_save(cr);
    cairo_rectangle(cr, i * frame, 0, frame, frame);
    // Keeps a swinging limb from spilling into the neighbouring frame. The clip stays in place
    // when place() changes the matrix.
    cairo_clip(cr);
    // Later layers cover earlier ones, so the order runs from the far leg to the gun. The legs get
    // opposite angles.
    leg("leg-back", -swing);
    place();
    svg.renderLayer(cr, "torso");
    leg("leg-front", swing);
    place();
    svg.renderLayer(cr, "head");
    place();
    cairo_translate(cr, 0, 0.8 * std::sin(phase));
    svg.renderLayer(cr, "gun");
    cairo_restore(cr);
  }
  cv.save(argv[3]);
  return 0;
}

// ------------------------------------------------------------ compose
struct Recipe {
  // Size in output pixels, with the scale already applied; the numbers inside ops are still in
  // unscaled recipe units.
  int width = 0, height = 0;
  double scale = 1;
  std::vector<std::string> ops;
};

// Collects the lines between the matching head and the next head. Blank lines and lines starting
// with # are dropped, and if a name occurs twice the first one wins.
Recipe findRecipe(const std::string& file, const std::string& name) {
  std::ifstream in(file);
  if (!in) fail("cannot read " + file);
  Recipe r;
  bool found = false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("== ", 0) == 0) {
      if (found) break;
      // "== <name> <W>x<H> @<scale>", the name may hold spaces.
      size_t at = line.rfind(" @");
      // Searching back from before " @" finds the space ahead of the size. "== big red button
      // 120x40 @2" gives the name "big red button" and a picture of 240 x 80 pixels.
      size_t sz = line.rfind(' ', at - 1);
      if (at == std::string::npos || sz == std::string::npos) fail("bad recipe head: " + line);
      if (line.substr(3, sz - 3) != name) continue;
      found = true;
      int w, h;
      if (!parseSize(line.substr(sz + 1, at - sz - 1), w, h)) fail("bad recipe size: " + line);
      r.scale = std::stod(line.substr(at + 2));
      r.width = int(std::lround(w * r.scale));
      r.height = int(std::lround(h * r.scale));
      continue;
    }
    if (found) r.ops.push_back(line);
  }
  if (!found) fail("no recipe for " + name + " in " + file);
  return r;
}

// Takes only the full form of # and six hex digits; a short form such as #fff is refused.
Rgb colourOf(const std::string& s) {
  if (s.size() != 7 || s[0] != '#') fail("bad colour " + s);
  return hex(uint32_t(std::stoul(s.substr(1), nullptr, 16)));
}

// Splits "args | text" into the words before the bar and the text after it.
std::pair<std::vector<std::string>, std::string> argsAndText(const std::string& line) {
  // Only the first bar splits, so "text 10 20 14 #ffffff | A | B" keeps "A | B" as its text.
  // Without a bar the text is empty.
  size_t bar = line.find(" | ");
  std::string head = bar == std::string::npos ? line : line.substr(0, bar);
  std::string text = bar == std::string::npos ? "" : line.substr(bar + 3);
  std::vector<std::string> words;
  std::stringstream ss(head);
  std::string w;
  while (ss >> w) words.push_back(w);
  return {words, text};
}

// Index 0 is the name of the step, so arguments count from 1. The list must not be empty, since
// the error message reads a[0].
double num(const std::vector<std::string>& a, size_t i) {
  if (i >= a.size()) fail("missing argument " + std::to_string(i) + " of " + a[0]);
  return std::stod(a[i]);
}

// A solid panel hides all under it (panels over a frozen round); the others
// let a breath of the scene show through.
void panelFrame(cairo_t* cr, double w, double h, const std::string& style, bool solid) {
  // Low panels get smaller corners: a height of 20 gives a radius of 6, and from 40 up it stays at
  // 12.
  double inset = 2, r = std::min(12.0, h * 0.3);
  auto rounded = [&](double x, double y, double ww, double hh, double rr) {
    // Cairo joins each arc to the one before with a straight line, which makes the sides. The new
    // sub path prevents a stray line from an earlier point.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + ww - rr, y + rr, rr, -M_PI / 2, 0);
    cairo_arc(cr, x + ww - rr, y + hh - rr, rr, 0, M_PI / 2);
    cairo_arc(cr, x + rr, y + hh - rr, rr, M_PI / 2, M_PI);
    cairo_arc(cr, x + rr, y + rr, rr, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
  };
  // These colours also serve any style name not matched below, "night" among them.
  Rgb top = hex(0x2a2448), bottom = hex(0x120f24);
  if (style == "ember") top = hex(0x4a1e22), bottom = hex(0x1a0a10);
  if (style == "stone") top = hex(0x5a4a40), bottom = hex(0x2a221e);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, solid ? 1.0 : 0.93);
  cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, solid ? 1.0 : 0.95);
  rounded(inset, inset, w - 2 * inset, h - 2 * inset, r);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  // The context holds its own reference to the gradient, so ours can be released here.
  cairo_pattern_destroy(g);
  cairo_set_line_width(cr, std::max(1.2, std::min(w, h) * 0.025));
  setColor(cr, hex(0xe0b050));
  cairo_stroke(cr);
  // The inner line sits 3 units further in with a radius 3 smaller, which keeps its corners
  // parallel to the border; the radius never drops below 1.
  rounded(inset + 3, inset + 3, w - 2 * inset - 6, h - 2 * inset - 6, std::max(1.0, r - 3));
  cairo_set_line_width(cr, 0.6);
  setColor(cr, hex(0xffe4a0), 0.45);
  cairo_stroke(cr);
}

void plate(cairo_t* cr, double x, double y, double w, double h, Rgb c, double alpha) {
  // Up to a height of 12 the ends become full half circles; taller plates keep a radius of 6.
  double r = std::min(h / 2, 6.0);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
  cairo_close_path(cr);
  setColor(cr, c, alpha);
  cairo_fill_preserve(cr);
  setColor(cr, hex(0x8a6a30), alpha);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
}

int cmdCompose(int argc, char** argv) {
  if (argc < 5) fail("usage: tg-raster compose <recipes.txt> <picture> <out.png> --font F --assets D");
  std::string font, assets = ".";
  for (int i = 5; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--font")
      font = argv[i + 1];
    else if (a == "--assets")
      assets = argv[i + 1];
    else
      fail("unknown option " + a);
  }
  Recipe r = findRecipe(argv[2], argv[3]);
  // Paths in svg steps are relative to the recipe file, while those in png steps are relative to
  // --assets.
  std::filesystem::path recipeDir = std::filesystem::path(argv[2]).parent_path();
  Canvas cv(r.width, r.height);
  cairo_t* cr = cv.cr();
  cairo_scale(cr, r.scale, r.scale);
  // Worked back from the rounded pixel size so that a panel fills the canvas exactly: 101 units at
  // scale 1.5 become 152 pixels, so W is about 101.33.
  double W = r.width / r.scale, H = r.height / r.scale;
  Font face(font);
  bool pressed = false;
  // Steps paint in recipe order, each over the ones before it.
  for (const std::string& line : r.ops) {
    auto [a, text] = argsAndText(line);
    if (a.empty()) continue;
    const std::string& op = a[0];
    if (op == "panel") {
      panelFrame(cr, W, H, a.size() > 1 ? a[1] : "night", a.size() > 2 && a[2] == "solid");
    } else if (op == "plate") {
      plate(cr, num(a, 1), num(a, 2), num(a, 3), num(a, 4), colourOf(a.at(5)), a.size() > 6 ? num(a, 6) : 1.0);
    } else if (op == "svg") {
      Svg svg((recipeDir / a.at(1)).string());
      Box box{num(a, 3), num(a, 4), num(a, 5), num(a, 6)};
      svg.renderFit(cr, a.at(2) == "-" ? "" : a.at(2), box);
    } else if (op == "png") {
      // The file name comes from after the bar, so it may contain spaces.
      std::string file = (std::filesystem::path(assets) / text).string();
      cairo_surface_t* img = cairo_image_surface_create_from_png(file.c_str());
      if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) fail("cannot read " + file);
      double x = num(a, 1), y = num(a, 2), w = num(a, 3), h = num(a, 4), alpha = 1;
      bool flip = false;
      // The extras may come in any order: the word flip, or a number taken as the opacity.
      for (size_t k = 5; k < a.size(); ++k) {
        if (a[k] == "flip")
          flip = true;
        else
          alpha = std::stod(a[k]);
      }
      cairo_save(cr);
      // When flipped, drawing starts at the right edge and runs left, so the image still fills x
      // to x + w. With x = 10, w = 40 and an image 80 wide, column 0 lands at 50 and the far edge
      // at 10.
      cairo_translate(cr, flip ? x + w : x, y);
      cairo_scale(cr, (flip ? -w : w) / cairo_image_surface_get_width(img), h / cairo_image_surface_get_height(img));
      cairo_set_source_surface(cr, img, 0, 0);
      cairo_paint_with_alpha(cr, alpha);
      cairo_restore(cr);
      cairo_surface_destroy(img);
    } else if (op == "text") {
      // The optional sixth word sets the alignment by its first letter, with 'c' as the default.
      TextStyle st{num(a, 3), colourOf(a.at(4)), a.size() > 5 ? a[5][0] : 'c'};
      face.line(cr, text, num(a, 1), num(a, 2), st);
    } else if (op == "para") {
      TextStyle st{num(a, 5), colourOf(a.at(6)), 'c'};
      face.paragraph(cr, text, Box{num(a, 1), num(a, 2), num(a, 3), num(a, 4)}, st);
    } else if (op == "shade") {
      // Paints over the whole canvas, so it darkens only what earlier steps have drawn.
      cairo_set_source_rgba(cr, 0, 0, 0, num(a, 1));
      cairo_paint(cr);
    } else if (op == "pressed") {
      // Only noted here and applied after the last step, so it affects the whole picture wherever
      // it stands in the recipe.
      pressed = true;
    } else {
      fail("unknown compose step " + op);
    }
  }
  if (pressed) pressEffect(cv);
  cv.save(argv[4]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) fail("usage: tg-raster svg|walk|compose ...");
  std::string mode = argv[1];
  if (mode == "svg") return cmdSvg(argc, argv);
  if (mode == "walk") return cmdWalk(argc, argv);
  if (mode == "compose") return cmdCompose(argc, argv);
  // The arguments are taken by position, so the font path must come last. A different number of
  // arguments ends at the unknown mode error.
  if (mode == "contact" && argc == 7) return contactSheet(argv[2], argv[3], argv[4], argv[6]);
  if (mode == "screens" && argc == 6) return screensSheet(argv[2], argv[3], argv[5]);
  fail("unknown mode " + mode);
}
