/*
 * Draws the world board into a new view on each call and keeps no state between calls. The pages
 * decide what is shown: a loading text for null, an offline text when the board was not reached,
 * otherwise one panel each for Easy and Hard. drawPage lays a panel's rows from the top down and
 * leaves each to drawRow, with the shared context passed along in a Drawing.
 */
#include "menus/world_view.h"

#include "app/board_settings.h"
#include "engine/edges.h"
#include "menus/board_draw.h"
#include "menus/board_view.h"

namespace game {

namespace {

constexpr const char* kFont = "Digitalt.ttf";
// Rows start 40 below the panel's top, at -91, so the fourteenth is centred at 117 and still ends
// above the bottom edge at 131. That is room for ten best, the dots and three neighbours; the
// drawing code itself sets no limit.
constexpr double kPanelWidth = 224, kPanelHeight = 262, kRowHeight = 16, kRowText = 12, kPlayMark = 13;
constexpr double kRankX = -90, kAliasX = -28, kTimeX = 40, kPlayX = 96;
constexpr double kAliasWidth = 84;  // between the rank and the time
constexpr eng::Color kGold{236, 188, 72, 255}, kPanel{18, 16, 34, 222}, kVeil{6, 6, 16, 170};
constexpr eng::Color kWhite{255, 255, 255, 255};

// Holds references that last only while drawWorldView runs; a button's callback must copy what it
// needs out of it.
struct Drawing {
  eng::Scene& scene;
  const std::string& playerName;
  const std::function<void(long long)>& watch;
};

void drawRow(const Drawing& d, const WorldEntry& e, double y, eng::DisplayObject* panel) {
  const eng::Color c = e.alias == d.playerName ? kGold : kWhite;
  eng::Assets& assets = d.scene.engine().assets;
  const auto drawable = [&assets](char32_t ch) { return assets.hasGlyph(kFont, kRowText, ch); };
  boardText(d.scene, std::to_string(e.rank) + ".", kRowText, c, kRankX, y, panel);
  // A world name is a whole board name; a wide one is drawn smaller to keep its column.
  eng::Obj alias = boardText(d.scene, boardAlias(e.alias, drawable, kLongestBoardName), kRowText, c, kAliasX, y, panel);
  // Both scales shrink together to keep the letters' shape: a name 105 wide is drawn at 84 / 105 =
  // 0.8.
  if (alias->width > kAliasWidth) alias->xScale = alias->yScale = kAliasWidth / alias->width;
  boardText(d.scene, boardTime(e.seconds), kRowText, c, kTimeX, y, panel);
  // Copied because the button outlives this call. The callback tests it, as calling an empty
  // std::function throws.
  auto watch = d.watch;
  const long long id = e.id;
  eng::Obj mark = d.scene.button(
      "ContinueButton.png", "ContinueOverButton.png", {kPlayMark, kPlayMark},
      [watch, id] {
        if (watch) watch(id);
      },
      panel);
  mark->name = std::string(panel->name) + " play " + std::to_string(e.rank);
  mark->x = kPlayX;
  mark->y = y;
}

void drawPage(const Drawing& d, const char* heading, const WorldPage& page, double dx, double y,
              eng::DisplayObject* view) {
  eng::Obj panel = d.scene.group(view);
  panel->name = std::string("world ") + heading;
  panel->x = eng::StageFrame::cx + dx;
  panel->y = y;
  boardRect(d.scene, {kPanelWidth + 4, kPanelHeight + 4}, kGold, 0, 0, panel.get());
  boardRect(d.scene, {kPanelWidth, kPanelHeight}, kPanel, 0, 0, panel.get());
  const double top = -kPanelHeight / 2;
  boardText(d.scene, std::string(heading) + " (" + std::to_string(page.total) + ")", 20, kGold, 0, top + 16,
            panel.get());
  if (page.best.empty()) {
    boardText(d.scene, "No round on the board yet", 16, kWhite, 0, 0, panel.get())->name =
        std::string("world empty ") + heading;
    return;
  }
  double rowY = top + 40;
  // Stays the rank of the last row drawn from `best`, so the loop over `around` relies on `best`
  // being in rising order.
  long long lastRank = 0;
  for (const WorldEntry& e : page.best) {
    drawRow(d, e, rowY, panel.get());
    lastRank = e.rank;
    rowY += kRowHeight;
  }
  // The player's own place, when the ten best do not hold it.
  bool gap = false;
  for (const WorldEntry& e : page.around) {
    // Skips neighbours already listed. With ten best and neighbours 9 to 13, ranks 9 and 10 are
    // passed over, the dots are drawn once, and 11 to 13 follow.
    if (e.rank <= lastRank) continue;
    if (!gap) {
      boardText(d.scene, "...", kRowText, kWhite, 0, rowY, panel.get());
      rowY += kRowHeight;
      gap = true;
    }
    drawRow(d, e, rowY, panel.get());
    rowY += kRowHeight;
  }
}

}  // namespace

eng::Obj drawWorldView(eng::Scene& scene, const WorldPages* pages, std::function<void()> back,
                       const std::function<void(long long roundId)>& watch) {
  const eng::StageFrame& f = scene.engine().stage;
  eng::Obj view = boardScreen(scene, "worldView", "World board", kVeil, kWhite);
  // The panel's centre: half of its 266 height with the border is 133, which puts its top edge 42
  // below the top of the stage.
  const double y = f.T + 42 + (kPanelHeight + 4) / 2;
  if (!pages) {
    boardText(scene, "Loading...", 22, kGold, eng::StageFrame::cx, eng::StageFrame::cy, view.get())->name =
        "worldLoading";
  } else if (!pages->reached) {
    boardText(scene, "World board offline", 22, kWhite, eng::StageFrame::cx, eng::StageFrame::cy, view.get())->name =
        "worldOffline";
  } else {
    const Drawing d{scene, pages->playerName, watch};
    // Each panel is 228 wide with its border, so centres 232 apart leave a gap of 4.
    drawPage(d, "Easy", pages->easy, -116, y, view.get());
    drawPage(d, "Hard", pages->hard, 116, y, view.get());
  }
  // Added in all three states, so the player can also leave while the board is loading or offline.
  addBoardBackButton(scene, view, std::move(back));
  return view;
}

}  // namespace game
