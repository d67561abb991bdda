#pragma once
#include "display.h"

namespace eng {

// The 480 x 320 content area scaled uniformly to the screen and centred.
// L, T, R and B are the edges of the visible screen in content units: the
// bands beyond the content area are visible and drawn, not clipped.
struct StageFrame {
  static constexpr double kWidth = 480, kHeight = 320;
  static constexpr double cx = kWidth / 2, cy = kHeight / 2;

  int pixelWidth = 960, pixelHeight = 640;
  double scale = 2;                 // pixels per content unit
  double offsetX = 0, offsetY = 0;  // pixel position of content (0, 0)
  double L = 0, T = 0, R = kWidth, B = kHeight;

  static StageFrame fit(int pixelWidth, int pixelHeight);
  Point toContent(double px, double py) const { return {(px - offsetX) / scale, (py - offsetY) / scale}; }
  Point toPixels(Point p) const { return {p.x * scale + offsetX, p.y * scale + offsetY}; }
};

}  // namespace eng
