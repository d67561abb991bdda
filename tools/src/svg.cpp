/*
 * Loads an SVG through librsvg and paints the whole document or single elements onto cairo
 * contexts. The constructor insists on a viewBox and keeps it, since that rectangle sets the scale
 * for drawing. renderRegion and renderFit only set up a transform and leave the painting to
 * renderLayer; for a named element, renderFit first has inkOf draw it on a scratch canvas to find
 * its bounds.
 */
#include "svg.hpp"

#include <librsvg/rsvg.h>

#include <algorithm>

#include "common.hpp"

namespace tg {

Svg::Svg(const std::string& path) : path_(path) {
  GError* error = nullptr;
  handle_ = rsvg_handle_new_from_file(path.c_str(), &error);
  if (!handle_) fail("cannot load " + path + ": " + (error ? error->message : "?"));
  rsvg_handle_set_dpi(handle_, 96);
  gboolean hasW, hasH, hasVb;
  RsvgLength lw, lh;
  RsvgRectangle vb;
  rsvg_handle_get_intrinsic_dimensions(handle_, &hasW, &lw, &hasH, &lh, &hasVb, &vb);
  if (!hasVb) fail(path + " needs a viewBox");
  viewBox_ = {vb.x, vb.y, vb.width, vb.height};
}

Svg::~Svg() { g_object_unref(handle_); }

static RsvgRectangle documentViewport(Box vb) { return {vb.x, vb.y, vb.w, vb.h}; }

void Svg::renderLayer(cairo_t* cr, const std::string& id) {
  // The viewport equal to the viewBox makes one document unit one user unit.
  RsvgRectangle vp = documentViewport(viewBox_);
  GError* error = nullptr;
  std::string ref = "#" + id;
  if (!rsvg_handle_render_layer(handle_, cr, id.empty() ? nullptr : ref.c_str(), &vp, &error))
    fail("cannot draw " + ref + " of " + path_ + ": " + (error ? error->message : "?"));
}

void Svg::renderRegion(cairo_t* cr, Box region, int w, int h, const std::vector<std::string>& ids) {
  cairo_save(cr);
  cairo_scale(cr, w / region.w, h / region.h);
  // Cairo applies the newest transform to points first, so the region's corner moves to the origin
  // before scaling. With region.x = 10, region.w = 20 and w = 100, x = 15 lands at pixel 25.
  cairo_translate(cr, -region.x, -region.y);
  if (ids.empty()) renderLayer(cr, "");
  for (const auto& id : ids) renderLayer(cr, id);
  cairo_restore(cr);
}

// The ink of an element, in document units: measured from the pixels it
// draws, which holds whatever transforms and filters it has.
Box Svg::inkOf(const std::string& id) {
  const double k = 4;  // pixels per document unit while measuring
  Canvas probe(int(viewBox_.w * k) + 1, int(viewBox_.h * k) + 1);
  cairo_scale(probe.cr(), k, k);
  cairo_translate(probe.cr(), -viewBox_.x, -viewBox_.y);
  renderLayer(probe.cr(), id);
  probe.flush();
  // Starts as an inverted, empty box, so x1 stays -1 when no pixel has alpha above 8.
  int x0 = probe.width(), y0 = probe.height(), x1 = -1, y1 = -1;
  for (int y = 0; y < probe.height(); ++y) {
    const uint32_t* row = probe.row(y);
    for (int x = 0; x < probe.width(); ++x)
      if ((row[x] >> 24) > 8) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  }
  if (x1 < 0) fail("element #" + id + " of " + path_ + " draws nothing");
  // Both edge pixels count, hence the + 1: x0 = 8 and x1 = 15 are 8 pixels, or 2 units.
  return {viewBox_.x + x0 / k, viewBox_.y + y0 / k, (x1 - x0 + 1) / k, (y1 - y0 + 1) / k};
}

void Svg::renderFit(cairo_t* cr, const std::string& id, Box box) {
  Box ink = id.empty() ? viewBox_ : inkOf(id);
  // The smaller ratio fits both sides: ink of 10 x 20 in a 100 x 100 box gives s = 5 and 25 spare
  // units left and right.
  double s = std::min(box.w / ink.w, box.h / ink.h);
  cairo_save(cr);
  cairo_translate(cr, box.x + (box.w - ink.w * s) / 2, box.y + (box.h - ink.h * s) / 2);
  cairo_scale(cr, s, s);
  cairo_translate(cr, -ink.x, -ink.y);
  renderLayer(cr, id);
  cairo_restore(cr);
}

}  // namespace tg
