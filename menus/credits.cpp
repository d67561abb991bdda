/*
 * Shows a still page of text in two columns until the player goes back. `create` builds the
 * background, the headings, both columns and the button from the constant tables. The back key and
 * the button both end in `follow` with `Way::Back`, and the button obeys the key handler's active
 * flag. `hide` turns that handler off first and removes the objects only in the `Did` phase.
 */
#include "menus/credits.h"

#include <string>
#include <vector>

#include "app/app.h"
#include "app/back_key.h"
#include "app/routes.h"
#include "engine/edges.h"
#include "engine/log.h"
#include "menus/screen.h"

namespace game {

namespace {

// One line of a column: a section head in gold or a line in white, set
// flush left at the column's left edge.
struct CreditLine {
  bool head;
  const char* text;
};

// Who made the game and what it stands on. Every picture, sound and both
// tracks were made for this game with its own tools; the font is the one
// outside work in it.
// clang-format off
constexpr CreditLine kMadeBy[] = {
  {true,  "Made by"},
  {false, "Design and code: the Tunnel Gunner developers"},
  {false, "Pictures and animation: the developers,"},
  {false, "    drawn for Tunnel Gunner"},
  {false, "Music: Exciting Trailer, Clash Defiant,"},
  {false, "    composed and synthesized for the game"},
  {false, "Sound effects: synthesized for the game"},
  {false, "Font: Bebas Neue by Ryoichi Tsunekawa"},
  {false, "    (Dharma Type), SIL Open Font License 1.1"},
  {true,  "Built with"},
  {false, "SDL2, SDL2_image, SDL2_ttf, SDL2_mixer (zlib)"},
  {false, "Box2D 2.4 (MIT), SQLite (public domain)"},
  {true,  "Licence"},
  {false, "Code, pictures and sounds: MIT (see LICENSE)"},
  {false, "The font keeps its SIL Open Font License"},
};

// Lines are not wrapped when drawn: a long text must be split here by hand, with leading spaces
// marking the continuation.
constexpr CreditLine kControls[] = {
  {true,  "Controls"},
  {false, "Aim: drag the slider, Left/Right or A/D,"},
  {false, "    a pad's left stick or D-pad"},
  {false, "Fire: hold the fire button, Space or Ctrl,"},
  {false, "    a pad's A or right trigger"},
  {false, "Pause: P, or Start on a pad"},
  {false, "Back: Escape, or B on a pad"},
  {false, "Full screen: F11 or Alt+Enter"},
  {true,  "Menus"},
  {false, "Arrows move the focus"},
  {false, "Enter, Space or A presses"},
  {false, "Mouse or finger: tap a button"},
};
// clang-format on

constexpr double kHeadSize = 16, kLineSize = 12, kLineStep = 14, kHeadGap = 5;
// Measured down from the visible top edge. The left column's last line lands at 82 + 218 = 300.
constexpr double kTitleY = 24, kSubtitleY = 58, kColumnsTop = 82;
constexpr eng::Color kGold{236, 188, 72, 255};

// Keeps a handle to each object it makes, because `hide` removes them one by one.
class Credits final : public eng::SceneModule {
public:
  Credits(eng::Scene& scene, App& app)
      : scene_(scene), app_(app), keys_(scene.engine(), [this] { follow(scene_, Way::Back); }) {}

  void create() override {
    purge();
    eng::log("credits: create");
    background_ = coverScreen(scene_, "Background (2).png");
    background_->name = "creditsBackground";
    const eng::StageFrame& f = scene_.engine().stage;
    centred("creditsTitle", "Credits", 30, f.T + kTitleY);
    centred("Onetxt", "Tunnel Gunner, by the Tunnel Gunner developers", 18, f.T + kSubtitleY);
    column(kMadeBy, eng::StageFrame::cx - 226, f.T + kColumnsTop);
    column(kControls, eng::StageFrame::cx + 24, f.T + kColumnsTop);
    backButton_ = scene_.button("menuButton.png", "menuButtonOver.png", {40, 41}, [this] { backPressed(); });
    backButton_->name = "creditsBackButton";
    backButton_->x = f.L + 30;
    backButton_->y = f.T + 25;
    eng::pin(backButton_, eng::EdgeX::Left, eng::EdgeY::Top);
  }

  void show(eng::Phase) override { purge(); }

  void hide(eng::Phase phase) override {
    // Done in whichever phase comes first, so a tap on the button while the scene is going away
    // does nothing.
    keys_.deactivate();
    if (phase != eng::Phase::Did) return;
    for (eng::Obj& o : texts_) o->removeSelf();
    texts_.clear();
    // Clearing the handles makes a second pass skip objects already removed.
    for (eng::Obj* o : {&background_, &backButton_}) {
      if (*o) (*o)->removeSelf();
      *o = nullptr;
    }
  }

  void publish(eng::StateDump& out) const override { out.set("creditsKeysActive", keys_.active()); }

private:
  void purge() { scene_.engine().scenes.purgeHidden(); }

  void backPressed() {
    // The first accepted press sets `leaving_` and nothing here clears it, so a double tap plays
    // one sound and leaves once.
    if (leaving_ || !keys_.active()) return;
    leaving_ = true;
    scene_.engine().audio->play(app_.sfx()["ButtonTap"], false);
    follow(scene_, Way::Back);
  }

  void centred(const char* name, const char* text, double size, double y) {
    eng::Obj o = whiteText(scene_, text, size);
    o->name = name;
    o->x = eng::StageFrame::cx;
    o->y = y;
    texts_.push_back(o);
  }

  // `N` is taken from the table itself, so lines can be added without keeping a count.
  template <std::size_t N>
  void column(const CreditLine (&lines)[N], double left, double top) {
    double y = top;
    for (const CreditLine& line : lines) {
      // The gap separates sections; the first head has `y` equal to `top` and gets none.
      if (line.head && y > top) y += kHeadGap;
      eng::Obj o = line.head ? scene_.text(line.text, "Digitalt.ttf", kHeadSize, kGold)
                             : whiteText(scene_, line.text, kLineSize);
      o->name = "creditsLine";
      // `x` is the text's centre, so half the width is added to line up left edges: at left 100, a
      // text 80 wide goes to 140.
      o->x = left + o->width / 2;
      o->y = y;
      texts_.push_back(o);
      y += line.head ? kHeadSize + 2 : kLineStep;
    }
  }

  eng::Scene& scene_;
  // Held by reference, like the scene, so both must outlive this module.
  App& app_;
  backKeyHandler keys_;  // its flag is `creditsKeysActive`
  eng::Obj background_, backButton_;
  std::vector<eng::Obj> texts_;
  bool leaving_ = false;
};

}  // namespace

// The caller owns the module; its objects are not made until `create` runs.
std::unique_ptr<eng::SceneModule> makeCredits(eng::Scene& scene, App& app) {
  return std::make_unique<Credits>(scene, app);
}

}  // namespace game
