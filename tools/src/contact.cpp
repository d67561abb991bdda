// The contact sheet: every picture of the manifest in one PNG, each fitted
// into a cell over a checkerboard (so transparency shows), with its name.
#include <cairo.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common.hpp"
#include "text.hpp"

namespace tg {

int contactSheet(const std::string& out, const std::string& assets, const std::string& manifest,
                 const std::string& font) {
  std::ifstream in(manifest);
  if (!in) fail("cannot read " + manifest);
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::string name = line.substr(0, line.find('\t'));
    if (name.size() > 4 && name.substr(name.size() - 4) == ".png") names.push_back(name);
  }
  const int cellW = 260, cellH = 210, cols = 10;
  int rows = int((names.size() + cols - 1) / cols);
  Canvas sheet(cellW * cols, cellH * rows);
  cairo_t* cr = sheet.cr();
  cairo_set_source_rgb(cr, 0.16, 0.16, 0.18);
  cairo_paint(cr);
  Font face(font);
  for (size_t i = 0; i < names.size(); ++i) {
    double x = double(i % cols) * cellW, y = double(i / cols) * cellH;
    double bx = x + 8, by = y + 8, bw = cellW - 16, bh = cellH - 38;
    for (int cy = 0; cy * 10 < bh; ++cy)
      for (int cx = 0; cx * 10 < bw; ++cx) {
        double g = (cx + cy) % 2 ? 0.42 : 0.5;
        cairo_set_source_rgb(cr, g, g, g);
        cairo_rectangle(cr, bx + cx * 10, by + cy * 10, std::min(10.0, bw - cx * 10), std::min(10.0, bh - cy * 10));
        cairo_fill(cr);
      }
    std::string file = (std::filesystem::path(assets) / names[i]).string();
    cairo_surface_t* img = cairo_image_surface_create_from_png(file.c_str());
    if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS) {
      double w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
      double s = std::min(bw / w, bh / h);
      cairo_save(cr);
      cairo_translate(cr, bx + (bw - w * s) / 2, by + (bh - h * s) / 2);
      cairo_scale(cr, s, s);
      cairo_set_source_surface(cr, img, 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
    }
    cairo_surface_destroy(img);
    face.line(cr, names[i], x + cellW / 2.0, y + cellH - 16, TextStyle{15, hex(0xffffff), 'c'});
  }
  sheet.save(out);
  return 0;
}

}  // namespace tg
