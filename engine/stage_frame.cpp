/*
 * Derives scale, offsets and visible edges from a pixel size of at least 1 x 1.
 */
#include "stage_frame.h"

#include <algorithm>

namespace eng {

StageFrame StageFrame::fit(int pixelWidth, int pixelHeight) {
  StageFrame f;
  f.pixelWidth = std::max(pixelWidth, 1);
  f.pixelHeight = std::max(pixelHeight, 1);
  // 1136 x 640 gives scale 2, offsetX 88, L -44 and R 524.
  f.scale = std::min(f.pixelWidth / kWidth, f.pixelHeight / kHeight);
  f.offsetX = (f.pixelWidth - kWidth * f.scale) / 2;
  f.offsetY = (f.pixelHeight - kHeight * f.scale) / 2;
  f.L = -f.offsetX / f.scale;
  f.T = -f.offsetY / f.scale;
  f.R = kWidth - f.L;
  f.B = kHeight - f.T;
  return f;
}

}  // namespace eng
