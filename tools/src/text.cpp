/*
 * Draws text on a cairo context with a font file loaded through FreeType. Single lines get a
 * shadow and, in light colours, an outline. Wrapped text is measured at falling sizes until it
 * fits its box, then handed line by line to the single-line routine. Measuring reads the context's
 * current font, so the font and size must be set first.
 */
#include "text.hpp"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <sstream>
#include <vector>

namespace tg {

Font::Font(const std::string& path) {
  // An empty path leaves all handles null; the first attempt to draw then reports the missing
  // font.
  if (path.empty()) return;
  if (FT_Init_FreeType(&library_) || FT_New_Face(library_, path.c_str(), 0, &face_)) fail("cannot load font " + path);
  cairoFace_ = cairo_ft_font_face_create_for_ft_face(face_, 0);
}

Font::~Font() {
  // Released in reverse order of creation, since each handle is built on the next.
  if (cairoFace_) cairo_font_face_destroy(cairoFace_);
  if (face_) FT_Done_Face(face_);
  if (library_) FT_Done_FreeType(library_);
}

void Font::use(cairo_t* cr, double size) {
  if (!cairoFace_) fail("text needs --font");
  cairo_set_font_face(cr, cairoFace_);
  cairo_set_font_size(cr, size);
}

double Font::width(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  // The advance, unlike the ink width, counts side bearings and trailing spaces.
  return e.x_advance;
}

void Font::line(cairo_t* cr, const std::string& text, double x, double y, const TextStyle& style) {
  use(cr, style.size);
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  double w = width(cr, text);
  double left = style.align == 'l' ? x : style.align == 'r' ? x - w : x - w / 2;
  // Caps of this display font stand about 0.7 em tall: centre them on y.
  double base = y + style.size * 0.35;
  double luminance = 0.3 * style.colour.r + 0.6 * style.colour.g + 0.1 * style.colour.b;
  bool darkText = luminance < 0.45;
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, left + style.size * 0.05, base + style.size * 0.07);
  cairo_text_path(cr, text.c_str());
  setColor(cr, darkText ? hex(0xffffff) : hex(0x000000), darkText ? 0.35 : 0.55);
  cairo_fill(cr);
  cairo_move_to(cr, left, base);
  cairo_text_path(cr, text.c_str());
  if (!darkText) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, style.size * 0.14);
    setColor(cr, hex(0x140c10), 0.9);
    // Keeps the path for the fill below, which covers the stroke's inner half and leaves about
    // 0.07 em of outline.
    cairo_stroke_preserve(cr);
  }
  setColor(cr, style.colour);
  cairo_fill(cr);
  cairo_restore(cr);
}

void Font::paragraph(cairo_t* cr, const std::string& text, Box box, const TextStyle& style) {
  std::vector<std::string> words;
  std::stringstream ss(text);
  for (std::string w; ss >> w;) words.push_back(w);
  for (double size = style.size; size >= 4; size -= 0.5) {
    use(cr, size);
    std::vector<std::string> lines;
    std::string current;
    for (const auto& w : words) {
      // Pushes even an empty line, so two slashes in a row leave a blank one.
      if (w == "/") {
        lines.push_back(current);
        current.clear();
        continue;
      }
      std::string trial = current.empty() ? w : current + " " + w;
      // A word wider than the box still gets its own line; the width check below then rejects this
      // size.
      if (!current.empty() && width(cr, trial) > box.w) {
        lines.push_back(current);
        current = w;
      } else {
        current = trial;
      }
    }
    if (!current.empty()) lines.push_back(current);
    double lineH = size * 1.08;
    bool fits = lines.size() * lineH <= box.h;
    for (const auto& l : lines) fits = fits && width(cr, l) <= box.w;
    // At 4.5 or less the text is drawn even if it overflows.
    if (!fits && size > 4.5) continue;
    // Middle of the first line: 3 lines at size 10 in a box 100 high give 33.8 + 5.4 = 39.2 below
    // its top.
    double y = box.y + (box.h - lines.size() * lineH) / 2 + lineH / 2;
    for (const auto& l : lines) {
      line(cr, l, box.x + box.w / 2, y, TextStyle{size, style.colour, 'c'});
      y += lineH;
    }
    return;
  }
}

}  // namespace tg
