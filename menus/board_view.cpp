#include "menus/board_view.h"

#include <array>
#include <ctime>

#include "battle/profile.h"
#include "engine/edges.h"
#include "menus/screen.h"

namespace game {

namespace {

constexpr int kRows = 10;
constexpr double kPanelWidth = 224, kPanelHeight = 262, kRowHeight = 20;
constexpr eng::Color kGold{236, 188, 72, 255}, kPanel{18, 16, 34, 222}, kVeil{6, 6, 16, 170};
constexpr eng::Color kWhite{255, 255, 255, 255}, kLatestRow{236, 188, 72, 70};

struct Board {
  const char* heading;
  const char* id;
  double dx;  // the panel's centre from cx
};

eng::Obj text(eng::Scene& scene, const std::string& s, double size, eng::Color color, double x, double y,
              eng::DisplayObject* parent) {
  eng::Obj t = scene.text(s, "Digitalt.ttf", size, color, parent);
  t->x = x;
  t->y = y;
  return t;
}

eng::Obj rect(eng::Scene& scene, eng::Size size, eng::Color fill, double x, double y, eng::DisplayObject* parent) {
  eng::Obj r = scene.rect(size, fill, parent);
  r->x = x;
  r->y = y;
  return r;
}

// Columns of a row, as centres from the panel's centre.
constexpr double kRankX = -94, kAliasX = -48, kTimeX = 18, kDateX = 72;

void drawRow(eng::Scene& scene, const eng::BoardEntry& e, int rank, bool latest, double y, eng::DisplayObject* panel) {
  if (latest) rect(scene, {kPanelWidth - 12, kRowHeight - 2}, kLatestRow, 0, y, panel);
  const eng::Color c = latest ? kGold : kWhite;
  text(scene, std::to_string(rank) + ".", 14, c, kRankX, y, panel);
  text(scene, e.alias.substr(0, 10), 14, c, kAliasX, y, panel);
  text(scene, boardTime(e.value), 14, c, kTimeX, y, panel);
  text(scene, boardDate(e.when), 12, c, kDateX, y, panel);
}

void drawBoard(eng::Scene& scene, eng::ScoreStore& scores, const Board& b, double y, eng::DisplayObject* view) {
  eng::Obj panel = scene.group(view);
  panel->name = std::string("board ") + b.heading;
  panel->x = eng::StageFrame::cx + b.dx;
  panel->y = y;
  rect(scene, {kPanelWidth + 4, kPanelHeight + 4}, kGold, 0, 0, panel.get());
  rect(scene, {kPanelWidth, kPanelHeight}, kPanel, 0, 0, panel.get());
  const double top = -kPanelHeight / 2;
  text(scene, b.heading, 22, kGold, 0, top + 18, panel.get());
  const std::vector<eng::BoardEntry> best = scores.best(b.id, kRows);
  if (best.empty()) {
    text(scene, "No round won yet", 18, kWhite, 0, 0, panel.get())->name = std::string("empty ") + b.heading;
    return;
  }
  const long long latest = scores.latest(b.id);
  for (int i = 0; i < static_cast<int>(best.size()); ++i) {
    drawRow(scene, best[std::size_t(i)], i + 1, best[std::size_t(i)].id == latest, top + 48 + i * kRowHeight,
            panel.get());
  }
}

}  // namespace

std::string boardTime(long long seconds) {
  const long long s = seconds % 60;
  return std::to_string(seconds / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

std::string boardDate(long long second) {
  static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t t = static_cast<std::time_t>(second);
  std::tm tm{};
  if (!gmtime_r(&t, &tm)) return "";
  return std::to_string(tm.tm_mday) + " " + kMonths[std::size_t(tm.tm_mon)] + " " + std::to_string(tm.tm_year + 1900);
}

eng::Obj drawBoardView(eng::Scene& scene, eng::ScoreStore& scores, std::function<void()> back) {
  const eng::StageFrame& f = scene.engine().stage;
  eng::Obj view = scene.group();
  view->name = "boardView";
  rect(scene, {f.R - f.L, f.B - f.T}, kVeil, (f.L + f.R) / 2, (f.T + f.B) / 2, view.get());
  text(scene, "Best times", 26, kWhite, eng::StageFrame::cx, f.T + 24, view.get());
  const double y = f.T + 42 + (kPanelHeight + 4) / 2;
  const Board boards[] = {{"Easy", battle::kEasy.leaderboardId, -116}, {"Hard", battle::kHard.leaderboardId, 116}};
  for (const Board& b : boards) drawBoard(scene, scores, b, y, view.get());
  eng::Obj button = scene.button("menuButton.png", "menuButtonOver.png", {40, 41}, std::move(back), view.get());
  button->name = "boardBackButton";
  button->x = f.L + 30;
  button->y = f.T + 25;
  eng::pin(button, eng::EdgeX::Left, eng::EdgeY::Top);
  return view;
}

}  // namespace game
