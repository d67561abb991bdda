/*
 * Draws two leaderboard panels side by side and turns stored scores into the text they show.
 * `drawBoardView` builds the screen and hands each board to `drawBoard`, which reads the best
 * entries and the latest id from the store, then places one row per entry and a play mark where
 * `replayOf` names a file. Everything hangs under the returned group, so the caller holds a single
 * object. Aliases are decoded from UTF-8, filtered and encoded again, which keeps malformed bytes
 * out of the drawn text.
 */
#include "menus/board_view.h"

#include <array>
#include <ctime>
#include <optional>

#include "battle/profile.h"
#include "engine/edges.h"
#include "menus/board_draw.h"
#include "menus/screen.h"

namespace game {

namespace {

// The tenth row is centred 48 + 9 * 20 = 228 below the panel's top, inside its height of 262.
constexpr int kRows = 10;
constexpr const char* kFont = "Digitalt.ttf";
constexpr double kPanelWidth = 224, kPanelHeight = 262, kRowHeight = 20;
constexpr eng::Color kGold{236, 188, 72, 255}, kPanel{18, 16, 34, 222}, kVeil{6, 6, 16, 170};
constexpr eng::Color kWhite{255, 255, 255, 255}, kLatestRow{236, 188, 72, 70};

struct Board {
  const char* heading;
  const char* id;
  double dx;  // the panel's centre from cx
};

// Columns of a row, as centres from the panel's centre.
constexpr double kRankX = -100, kAliasX = -58, kTimeX = 8, kDateX = 62, kPlayX = 103;
// Centred at 103, the mark ends at 111, just inside the panel's half width of 112.
constexpr double kPlayMark = 16;

// The alias is drawn at this size and its glyphs are looked up at the same size.
constexpr double kRowText = 14;

// The next character of `s` from `at` (moved past it), or nothing for a byte
// that does not start a well-formed UTF-8 sequence (moved past that byte).
std::optional<char32_t> nextCharacter(const std::string& s, std::size_t& at) {
  // Plain `char` may be signed, which would make bytes from 0x80 up compare as negative.
  const auto byte = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(at++);
  if (lead < 0x80) return lead;
  // A stray continuation byte (0x80 to 0xbf) gives -1.
  const int extra = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : -1;
  // The negative test comes first, so the cast below it never wraps. A failed return leaves `at`
  // just after the lead byte, and decoding resumes there.
  if (extra < 0 || lead > 0xf4 || at + std::size_t(extra) > s.size()) return std::nullopt;
  // The mask drops the length bits: 0xc3 0xa9 gives 3, then (3 << 6) | 0x29 = 0xe9.
  char32_t c = lead & (0x3f >> extra);
  for (int i = 0; i < extra; ++i) {
    if ((byte(at + std::size_t(i)) & 0xc0) != 0x80) return std::nullopt;
    c = (c << 6) | (byte(at + std::size_t(i)) & 0x3f);
  }
  // The smallest code point each length may carry; 0xc0 0x80 decodes to 0, below 0x80, and is
  // refused as overlong.
  constexpr char32_t kShortest[] = {0, 0x80, 0x800, 0x10000};
  if (c < kShortest[extra] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return std::nullopt;
  at += std::size_t(extra);
  return c;
}

// The inverse of `nextCharacter`: 0xe9 becomes 0xc3 0xa9. It checks no range, so `c` must already
// be a valid code point.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += {char(0xc0 | (c >> 6)), char(0x80 | (c & 0x3f))};
  } else if (c < 0x10000) {
    out += {char(0xe0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3f)), char(0x80 | (c & 0x3f))};
  } else {
    out += {char(0xf0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3f)), char(0x80 | ((c >> 6) & 0x3f)),
            char(0x80 | (c & 0x3f))};
  }
}

void drawRow(eng::Scene& scene, const eng::BoardEntry& e, int rank, bool latest, double y, eng::DisplayObject* panel) {
  // Added before the texts so that they are drawn over it.
  if (latest) boardRect(scene, {kPanelWidth - 12, kRowHeight - 2}, kLatestRow, 0, y, panel);
  const eng::Color c = latest ? kGold : kWhite;
  boardText(scene, std::to_string(rank) + ".", kRowText, c, kRankX, y, panel);
  eng::Assets& assets = scene.engine().assets;
  const auto drawable = [&assets](char32_t ch) { return assets.hasGlyph(kFont, kRowText, ch); };
  boardText(scene, boardAlias(e.alias, drawable), kRowText, c, kAliasX, y, panel);
  boardText(scene, boardTime(e.value), 14, c, kTimeX, y, panel);
  boardText(scene, boardDate(e.when), 12, c, kDateX, y, panel);
}

// The play mark of an entry whose replay was kept.
void drawPlayMark(eng::Scene& scene, const std::string& file, const BoardReplays& replays, int rank, double y,
                  eng::DisplayObject* panel) {
  // The handler outlives this call while `replays` may not, so it keeps its own copy.
  auto watch = replays.watch;
  eng::Obj mark = scene.button(
      "ContinueButton.png", "ContinueOverButton.png", {kPlayMark, kPlayMark},
      [watch, file] {
        if (watch) watch(file);
      },
      panel);
  mark->name = std::string(panel->name) + " play " + std::to_string(rank);
  mark->x = kPlayX;
  mark->y = y;
}

void drawBoard(eng::Scene& scene, eng::ScoreStore& scores, const Board& b, double y, eng::DisplayObject* view,
               const BoardReplays& replays) {
  eng::Obj panel = scene.group(view);
  panel->name = std::string("board ") + b.heading;
  panel->x = eng::StageFrame::cx + b.dx;
  panel->y = y;
  // Four units larger than the panel drawn over it, this leaves a gold rim two wide.
  boardRect(scene, {kPanelWidth + 4, kPanelHeight + 4}, kGold, 0, 0, panel.get());
  boardRect(scene, {kPanelWidth, kPanelHeight}, kPanel, 0, 0, panel.get());
  // Children are placed from the panel's centre: the top is -131 and the first row sits at -83.
  const double top = -kPanelHeight / 2;
  boardText(scene, b.heading, 22, kGold, 0, top + 18, panel.get());
  const std::vector<eng::BoardEntry> best = scores.best(b.id, kRows);
  if (best.empty()) {
    boardText(scene, "No round won yet", 18, kWhite, 0, 0, panel.get())->name = std::string("empty ") + b.heading;
    return;
  }
  // Matched by id, not by time, so equal times do not both turn gold. If the latest round is not
  // among the ten, no row does.
  const long long latest = scores.latest(b.id);
  for (int i = 0; i < static_cast<int>(best.size()); ++i) {
    const eng::BoardEntry& e = best[std::size_t(i)];
    const double rowY = top + 48 + i * kRowHeight;
    drawRow(scene, e, i + 1, e.id == latest, rowY, panel.get());
    const std::string file = replays.replayOf ? replays.replayOf(b.id, e.id) : "";
    if (!file.empty()) drawPlayMark(scene, file, replays, i + 1, rowY, panel.get());
  }
}

}  // namespace

// `longest` counts kept characters, not bytes, and skipped ones use up no room. `drawable` must be
// set, as it is called for each character kept.
std::string boardAlias(const std::string& alias, const std::function<bool(char32_t)>& drawable, std::size_t longest) {
  std::string out;
  std::size_t shown = 0;
  for (std::size_t at = 0; at < alias.size() && shown < longest;) {
    const std::optional<char32_t> c = nextCharacter(alias, at);
    if (!c || *c < 0x20 || (*c >= 0x7f && *c < 0xa0)) continue;
    appendUtf8(out, drawable(*c) ? *c : U'?');
    ++shown;
  }
  return out;
}

// Minutes are not split into hours: 65 gives "1:05" and 3600 gives "60:00".
std::string boardTime(long long seconds) {
  const long long s = seconds % 60;
  return std::to_string(seconds / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

std::string boardDate(long long second) {
  static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t t = static_cast<std::time_t>(second);
  std::tm tm{};
  // A date the calendar cannot write as a year of four figures is no date.
  if (!gmtime_r(&t, &tm) || tm.tm_year < 0 - 1900 || tm.tm_year > 9999 - 1900) return "";
  // `tm_mon` runs from 0 to 11 and indexes the table directly; `tm_year` counts from 1900, so 126
  // prints as 2026.
  return std::to_string(tm.tm_mday) + " " + kMonths[std::size_t(tm.tm_mon)] + " " + std::to_string(tm.tm_year + 1900);
}

eng::Obj drawBoardView(eng::Scene& scene, eng::ScoreStore& scores, std::function<void()> back,
                       const BoardReplays& replays) {
  const eng::StageFrame& f = scene.engine().stage;
  eng::Obj view = boardScreen(scene, "boardView", "Best times", kVeil, kWhite);
  // Half the rimmed height is 133, which puts the rim's top edge 42 below the screen's top, under
  // the heading.
  const double y = f.T + 42 + (kPanelHeight + 4) / 2;
  const Board boards[] = {{"Easy", battle::kEasy.leaderboardId, -116}, {"Hard", battle::kHard.leaderboardId, 116}};
  for (const Board& b : boards) drawBoard(scene, scores, b, y, view.get(), replays);
  addBoardBackButton(scene, view, std::move(back));
  return view;
}

}  // namespace game
