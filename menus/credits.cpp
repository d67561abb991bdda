#include "menus/credits.h"

#include <string>
#include <vector>

#include "app/back_key.h"
#include "app/routes.h"
#include "engine/log.h"
#include "menus/screen.h"

namespace game {

namespace {

// One text of the screen, centred at x = cx, y counted from the top of the
// visible screen. Every picture, sound and both tracks were made for this
// game with its own tools; the font is the one outside source.
struct CreditLine {
  const char* name;
  const char* text;  // several lines are split at '\n', centred on y together
  double size;
  double y;
};

// clang-format off
constexpr CreditLine kCreditLines[] = {
  {"creditsTitle", "Credits",                                                              30,  25},
  {"Onetxt",       "Created By Vorizizo Games",                                            25,  50},
  {"Twotxt",       "Graphic Arts",                                                         20,  90},
  {"treetxt",      "Monsters:- tools/art/monsters.svg, drawn for Tunnel Gunner",           15, 120},
  {"fourtxt",      "Monsters:- tools/art/carrier.svg, the bomb carrier",                   15, 135},
  {"fivetxt",      "Characters:- tools/art/gunman.svg, the gunman and his walk",           15, 150},
  {"sixtxt",       "Characters:- tools/art/portraits.svg, the warlord",                    15, 165},
  {"seventxt",     "Monsters:- tools/src/paint.cpp, their blasts and sparks",              15, 180},
  {"eighttxt",     "UI:- tools/art/buttons.svg; font Bebas Neue by Ryoichi Tsunekawa (fonts-bebas-neue)", 15, 195},
  {"ninetxt",      "Audio",                                                                20, 220},
  {"tenttxt",      "Exciting Trailer - the Tunnel Gunner team (tools/src/synth.cpp)\n"
                   "Made for this game and shared under the game's own licence\n"
                   "No outside recording or sample is used; see tools/README.md",          13, 255},
  {"eleventxt",    "Clash Defiant - the Tunnel Gunner team (tools/src/synth.cpp)",         13, 290},
  {"twlvetxt",     "Sound effects:- tools/src/synth.cpp, synthesized for Tunnel Gunner",   13, 310},
};
// clang-format on

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1) {
    lines.push_back(text.substr(from, nl - from));
  }
  lines.push_back(text.substr(from));
  return lines;
}

class Credits final : public eng::SceneModule {
public:
  explicit Credits(eng::Scene& scene) : scene_(scene), keys_(scene.engine(), [this] { follow(scene_, Way::Back); }) {}

  void create() override {
    purge();
    eng::log("credits: create");
    background_ = coverScreen(scene_, "Background (2).png");
    background_->name = "creditsBackground";
    const double T = scene_.engine().stage.T;
    for (const CreditLine& line : kCreditLines) add(line, T + line.y);
  }

  void show(eng::Phase) override { purge(); }

  void hide(eng::Phase phase) override {
    keys_.deactivate();
    if (phase != eng::Phase::Did) return;
    for (eng::Obj& o : texts_) o->removeSelf();
    texts_.clear();
    if (background_) background_->removeSelf();
    background_ = nullptr;
  }

  void publish(eng::StateDump& out) const override { out.set("creditsKeysActive", keys_.active()); }

private:
  void purge() { scene_.engine().scenes.purgeHidden(); }

  // A text object draws a single line, so a text of several lines is a
  // group of one text per line, a font size and a unit apart.
  void add(const CreditLine& line, double y) {
    const std::vector<std::string> lines = splitLines(line.text);
    eng::Obj o = lines.size() == 1 ? whiteText(scene_, lines[0], line.size) : scene_.group();
    o->name = line.name;
    o->x = eng::StageFrame::cx;
    o->y = y;
    if (lines.size() > 1) {
      const double middle = double(lines.size() - 1) / 2;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        whiteText(scene_, lines[i], line.size, o.get())->y = (double(i) - middle) * (line.size + 1);
      }
    }
    texts_.push_back(o);
  }

  eng::Scene& scene_;
  BackKeyHandler keys_;  // its flag is `creditsKeysActive`
  eng::Obj background_;
  std::vector<eng::Obj> texts_;
};

}  // namespace

std::unique_ptr<eng::SceneModule> makeCredits(eng::Scene& scene, App&) { return std::make_unique<Credits>(scene); }

}  // namespace game
