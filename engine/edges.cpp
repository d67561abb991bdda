#include "edges.h"

namespace eng {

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
        o->x += (dL + dR) / 2;
        o->width += dR - dL;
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
