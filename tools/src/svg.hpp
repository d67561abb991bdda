// A loaded SVG document and the ways the asset tools draw it.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

typedef struct _RsvgHandle RsvgHandle;

namespace tg {

struct Box {
  double x, y, w, h;
};

class Svg {
public:
  explicit Svg(const std::string& path);
  ~Svg();
  Svg(const Svg&) = delete;
  Svg& operator=(const Svg&) = delete;

  Box viewBox() const { return viewBox_; }
  // Maps `region` (document units) onto a w x h pixel image; draws the
  // whole document, or only the elements `ids` in that order.
  void renderRegion(cairo_t* cr, Box region, int w, int h, const std::vector<std::string>& ids);
  // Draws one element with the current cairo transform, one document unit
  // per user unit.
  void renderLayer(cairo_t* cr, const std::string& id);
  // Fits the ink of an element (or the whole document for "") into box,
  // keeping its proportions, centred.
  void renderFit(cairo_t* cr, const std::string& id, Box box);

private:
  Box inkOf(const std::string& id);
  std::string path_;
  RsvgHandle* handle_;
  Box viewBox_;
};

}  // namespace tg
