#include "battle/layers.h"

#include <algorithm>

#include "battle/level.h"
#include "engine/edges.h"

namespace game::battle {

namespace {

constexpr double cx = Level::cx, cy = Level::cy;
constexpr double kResultPanelWidth = 262, kStoryWidth = 210, kEdgeRoom = 3, kGap = 6;
// Narrower than a story panel, the free strip beside the result panel takes
// it at this scale, over the result panel's empty upper corner: clear of its
// time rows and buttons, clear of the screen's edges.
constexpr double kNarrowScale = 0.8;
constexpr double kResultStoryY = -52;  // from cy: beside the portrait, above the time rows
constexpr double kStoryHeight7 = 104, kStoryHeight9 = 141;

void moveInto(Level& lv, const eng::Obj& layer, const eng::Obj& o) {
  if (o && layer) lv.engine.display.insert(*layer, o);
}

const eng::Obj* storyPanel(Level& lv, int n) {
  const eng::Obj* p = lv.timeline.storyPanels.find(n);
  return p && *p ? p : nullptr;
}

// Story panels 6, 7 (left) and 9 (right) belong to the result screen, in the
// strips beside the result panel where the screen is wide enough.
void placeBesideResult(Level& lv, double strip) {
  const double scale = strip >= kStoryWidth ? 1 : kNarrowScale;
  lv.layers.resultPanelScale = scale;
  const double half = kStoryWidth * scale / 2;
  for (int n : {6, 7, 9}) {
    const eng::Obj* p = storyPanel(lv, n);
    if (!p) continue;
    (*p)->x = n == 9 ? lv.R - kEdgeRoom - half : lv.L + kEdgeRoom + half;
    (*p)->y = cy + kResultStoryY;
    eng::pin(*p, n == 9 ? eng::EdgeX::Right : eng::EdgeX::Left);
  }
}

// A screen too narrow for a strip on each side: the story panels stand in one
// column at the left (7 above 9 on a win, 6 alone on a loss) and the result
// panel with its times and buttons moves right beside them, the two centred
// as a row.
void placeInColumn(Level& lv) {
  const double room = lv.R - lv.L - kResultPanelWidth - kGap - 2 * kEdgeRoom;
  const double scale = std::min(kNarrowScale, room / kStoryWidth);
  lv.layers.resultPanelScale = scale;
  const double width = kStoryWidth * scale;
  const double rowLeft = cx - (width + kGap + kResultPanelWidth) / 2;
  const double columnX = rowLeft + width / 2;
  const double shift = rowLeft + width + kGap + kResultPanelWidth / 2 - cx;
  const double h7 = kStoryHeight7 * scale, h9 = kStoryHeight9 * scale;
  const double top = cy - (h7 + kGap + h9) / 2;
  const std::pair<int, double> places[] = {{6, cy + kResultStoryY}, {7, top + h7 / 2}, {9, top + h7 + kGap + h9 / 2}};
  for (const auto& [n, y] : places) {
    const eng::Obj* p = storyPanel(lv, n);
    if (!p) continue;
    (*p)->x = columnX;
    (*p)->y = y;
  }
  const RoundEnd& r = lv.result;
  for (const eng::Obj& o : {r.winPanel, r.finalTimeText, r.bestTimeText, r.newBestText, r.failPanel, r.nextButton,
                            r.reloadButton, r.resultMenuButton}) {
    if (o) o->x += shift;
  }
}

void placeResultStoryPanels(Level& lv) {
  const double strip = (lv.R - lv.L - kResultPanelWidth) / 2 - kEdgeRoom;
  if (strip >= kStoryWidth * kNarrowScale) {
    placeBesideResult(lv, strip);
  } else {
    placeInColumn(lv);
  }
}

}  // namespace

void buildPlayLayers(Level& lv) {
  Layers& l = lv.layers;
  l.monsters = lv.scene.group();
  l.monsters->name = "monsterLayer";
  l.controls = lv.scene.group();
  l.controls->name = "controlLayer";
  for (const eng::Obj& o :
       {lv.rightAimMarker, lv.topAimMarker, lv.leftAimMarker, lv.aimTrack, lv.aimKnob, lv.fireButton}) {
    moveInto(lv, l.controls, o);
  }
}

void buildTopLayer(Level& lv) {
  Layers& l = lv.layers;
  l.top = lv.scene.group();
  l.top->name = "panelLayer";
  const RoundEnd& r = lv.result;
  for (const eng::Obj& o : {r.winPanel, r.finalTimeText, r.bestTimeText, r.newBestText, r.failPanel, r.nextButton,
                            r.reloadButton, r.resultMenuButton}) {
    moveInto(lv, l.top, o);
  }
  if (!lv.variant) {
    placeResultStoryPanels(lv);
    for (int n : {6, 7, 9}) {
      if (const eng::Obj* p = lv.timeline.storyPanels.find(n)) moveInto(lv, l.top, *p);
    }
  }
  PauseMenu& p = lv.pause;
  moveInto(lv, l.top, p.pauseMenuPanel);
  for (int i = 1; i <= p.pauseMenuButtons.size(); ++i) moveInto(lv, l.top, p.pauseMenuButtons[i]);
  moveInto(lv, l.top, p.quitPanel);
  for (int i = 1; i <= p.quitPromptButtons.size(); ++i) moveInto(lv, l.top, p.quitPromptButtons[i]);
}

void removeLayers(Level& lv) {
  for (eng::Obj* o : {&lv.layers.top, &lv.layers.controls, &lv.layers.monsters}) {
    if (*o) (*o)->removeSelf();
    *o = nullptr;
  }
}

}  // namespace game::battle
