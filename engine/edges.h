#pragma once
#include "display.h"
#include "stage_frame.h"

namespace eng {

// Moves every object placed from an edge of the screen (its edgeX, edgeY)
// by as much as that edge moved from `before` to `after`, and stretches the
// objects that span the screen to its new size.
void followEdges(Display& display, const StageFrame& before, const StageFrame& after);

// Scales an object pinned to cover the screen so that it covers `frame`.
void coverScreen(DisplayObject& obj, const StageFrame& frame);

// Marks an object as placed from the given edges; returns it.
inline const Obj& pin(const Obj& obj, EdgeX x, EdgeY y = EdgeY::Centre) {
  obj->edgeX = x;
  obj->edgeY = y;
  return obj;
}
inline const Obj& pin(const Obj& obj, EdgeY y) { return pin(obj, EdgeX::Centre, y); }

}  // namespace eng
