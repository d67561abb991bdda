/*
 * Applies a change of stage frame to displayed objects. followEdges works out how far each edge
 * moved and treats x and y independently; coverScreen needs only the new frame, because its scale
 * is computed afresh.
 */
#include "edges.h"

#include <algorithm>

namespace eng {

void coverScreen(DisplayObject& obj, const StageFrame& frame) {
  if (obj.width <= 0 || obj.height <= 0) return;
  // Doubles the reach from x to the farther edge: x 100, width 480 and edges 0 and 480 give 2 *
  // 380 / 480, about 1.58.
  const double acrossX = 2 * std::max(obj.x - frame.L, frame.R - obj.x) / obj.width;
  const double acrossY = 2 * std::max(obj.y - frame.T, frame.B - obj.y) / obj.height;
  obj.xScale = obj.yScale = std::max({1.0, acrossX, acrossY});
}

void followEdges(Display& display, const StageFrame& before, const StageFrame& after) {
  const double dL = after.L - before.L, dR = after.R - before.R;
  const double dT = after.T - before.T, dB = after.B - before.B;
  for (DisplayObject* o : display.frontToBack()) {
    switch (o->edgeX) {
      case EdgeX::Left:
        o->x += dL;
        break;
      case EdgeX::Right:
        o->x += dR;
        break;
      case EdgeX::Span:
        // Edges moving by -40 and +60 shift the middle by 10 and add 100 to the width.
        o->x += (dL + dR) / 2;
        o->width += dR - dL;
        break;
      case EdgeX::Cover:
        coverScreen(*o, after);
        break;
      case EdgeX::Centre:
        break;
    }
    switch (o->edgeY) {
      case EdgeY::Top:
        o->y += dT;
        break;
      case EdgeY::Bottom:
        o->y += dB;
        break;
      case EdgeY::Span:
        o->y += (dT + dB) / 2;
        o->height += dB - dT;
        break;
      case EdgeY::Centre:
        break;
    }
  }
}

}  // namespace eng
