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

// Takes the text before the first tab of each manifest line as a file name and fills ten cells to
// a row in manifest order. An unreadable manifest or a failed write exits through fail().
int contactSheet(const std::string& out, const std::string& assets, const std::string& manifest,
                 const std::string& font) {
  std::ifstream in(manifest);
  if (!in) fail("cannot read " + manifest);
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    // Without a tab, find() gives npos and the whole line is the name.
    std::string name = line.substr(0, line.find('\t'));
    if (name.size() > 4 && name.substr(name.size() - 4) == ".png") names.push_back(name);
  }
  const int cellW = 260, cellH = 210, cols = 10;
  // Rounds up: 23 names give (23 + 9) / 10 = 3 rows.
  int rows = int((names.size() + cols - 1) / cols);
  Canvas sheet(cellW * cols, cellH * rows);
  cairo_t* cr = sheet.cr();
  cairo_set_source_rgb(cr, 0.16, 0.16, 0.18);
  cairo_paint(cr);
  Font face(font);
  for (size_t i = 0; i < names.size(); ++i) {
    double x = double(i % cols) * cellW, y = double(i / cols) * cellH;
    // The picture area is 244 by 172, which leaves 30 units below it for the name.
    double bx = x + 8, by = y + 8, bw = cellW - 16, bh = cellH - 38;
    for (int cy = 0; cy * 10 < bh; ++cy)
      for (int cx = 0; cx * 10 < bw; ++cx) {
        double g = (cx + cy) % 2 ? 0.42 : 0.5;
        cairo_set_source_rgb(cr, g, g, g);
        // The last tiles are cut to the area: column 24 starts at 240 and is only 4 wide.
        cairo_rectangle(cr, bx + cx * 10, by + cy * 10, std::min(10.0, bw - cx * 10), std::min(10.0, bh - cy * 10));
        cairo_fill(cr);
      }
    std::string file = (std::filesystem::path(assets) / names[i]).string();
    cairo_surface_t* img = cairo_image_surface_create_from_png(file.c_str());
    // A picture that cannot be loaded leaves its bare checkerboard and name, so the gap is visible
    // and the sheet still gets made.
    if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS) {
      double w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
      // The smaller ratio keeps the whole picture inside: 1420 by 400 gives min(0.172, 0.43), so
      // it is 244 wide and about 69 high. Small pictures are enlarged.
      double s = std::min(bw / w, bh / h);
      cairo_save(cr);
      cairo_translate(cr, bx + (bw - w * s) / 2, by + (bh - h * s) / 2);
      cairo_scale(cr, s, s);
      cairo_set_source_surface(cr, img, 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
    }
    // Also releases the error surface cairo returns when loading fails.
    cairo_surface_destroy(img);
    face.line(cr, names[i], x + cellW / 2.0, y + cellH - 16, TextStyle{15, hex(0xffffff), 'c'});
  }
  sheet.save(out);
  return 0;
}

}  // namespace tg

namespace tg {

// The screens sheet: screenshots of the game in rows, one row per moment and
// one column per window shape, each scaled to a cell's height with its label.
// The list has one shot a line: "<row label>\t<column label>\t<png>".
int screensSheet(const std::string& out, const std::string& list, const std::string& font) {
  std::ifstream in(list);
  if (!in) fail("cannot read " + list);
  struct Shot {
    std::string row, column, file;
  };
  std::vector<Shot> shots;
  std::vector<std::string> rows, columns;
  // Finds a label or appends it, so rows and columns keep the order in which the list first names
  // them.
  auto indexOf = [](std::vector<std::string>& v, const std::string& s) {
    for (size_t i = 0; i < v.size(); ++i) {
      if (v[i] == s) return i;
    }
    v.push_back(s);
    return v.size() - 1;
  };
  for (std::string line; std::getline(in, line);) {
    // With no tab at all, a + 1 wraps to 0 and b is npos too, so the next line skips the entry.
    const size_t a = line.find('\t'), b = line.find('\t', a + 1);
    if (a == std::string::npos || b == std::string::npos) continue;
    shots.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
    indexOf(rows, shots.back().row);
    indexOf(columns, shots.back().column);
  }
  const double cellH = 320, labelW = 220, gap = 12, titleH = 34;
  const double cellW = cellH * 2.2;
  // An empty list still gives a sheet of 220 by 34, just the margins.
  Canvas sheet(int(labelW + columns.size() * (cellW + gap)), int(titleH + rows.size() * (cellH + gap)));
  cairo_t* cr = sheet.cr();
  cairo_set_source_rgb(cr, 0.12, 0.12, 0.14);
  cairo_paint(cr);
  Font face(font);
  for (size_t c = 0; c < columns.size(); ++c) {
    face.line(cr, columns[c], labelW + double(c) * (cellW + gap) + cellW / 2, 24, TextStyle{22, hex(0xffffff), 'c'});
  }
  for (size_t r = 0; r < rows.size(); ++r) {
    face.line(cr, rows[r], 12, titleH + double(r) * (cellH + gap) + cellH / 2, TextStyle{20, hex(0xffe070), 'l'});
  }
  for (Shot& s : shots) {
    // Each label was registered while reading, so these calls only look up and the sheet size
    // stays right.
    const double x = labelW + double(indexOf(columns, s.column)) * (cellW + gap);
    const double y = titleH + double(indexOf(rows, s.row)) * (cellH + gap);
    cairo_surface_t* img = cairo_image_surface_create_from_png(s.file.c_str());
    if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS) {
      const double w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
      // A 1280 by 720 shot in a 704 by 320 cell gets min(0.55, 0.444) and is about 569 wide, set
      // against the cell's top-left corner.
      const double k = std::min(cellW / w, cellH / h);
      cairo_save(cr);
      cairo_translate(cr, x, y);
      cairo_scale(cr, k, k);
      cairo_set_source_surface(cr, img, 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
    } else {
      face.line(cr, "missing: " + s.file, x + 8, y + cellH / 2, TextStyle{16, hex(0xff6060), 'l'});
    }
    cairo_surface_destroy(img);
  }
  sheet.save(out);
  return 0;
}

}  // namespace tg
