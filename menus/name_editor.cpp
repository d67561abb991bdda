#include "menus/name_editor.h"

#include <memory>

#include "app/board_settings.h"
#include "menus/screen.h"

namespace game {

namespace {

constexpr const char* kKeys = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_. ";
constexpr int kColumns = 10;
constexpr double kKeyWidth = 30, kKeyHeight = 24, kKeyGap = 4;
constexpr eng::Color kVeil{6, 6, 16, 235}, kGold{236, 188, 72, 255};

eng::Obj key(eng::Scene& scene, const std::string& label, double x, double y, double width,
             std::function<void()> pressed, eng::DisplayObject* parent) {
  eng::Obj button = scene.button("back3.png", "back3.png", {width, kKeyHeight}, std::move(pressed), parent);
  button->name = "nameKey " + label;
  button->x = x;
  button->y = y;
  eng::Obj text = whiteText(scene, label, 16, parent);
  text->x = x;
  text->y = y;
  return button;
}

}  // namespace

eng::Obj drawNameEditor(eng::Scene& scene, const std::string& name,
                        const std::function<void(const std::string& name)>& done) {
  const eng::StageFrame& f = scene.engine().stage;
  eng::Obj editor = scene.group();
  editor->name = "nameEditor";
  eng::Obj veil = scene.rect({f.R - f.L, f.B - f.T}, kVeil, editor.get());
  veil->x = (f.L + f.R) / 2;
  veil->y = (f.T + f.B) / 2;
  eng::Obj title = whiteText(scene, "Your name on the world board", 22, editor.get());
  title->x = eng::StageFrame::cx;
  title->y = eng::StageFrame::cy - 120;
  auto typed = std::make_shared<std::string>(name);
  eng::Obj shown = scene.text(*typed + "_", "Digitalt.ttf", 24, kGold, editor.get());
  shown->name = "nameTyped";
  shown->x = eng::StageFrame::cx;
  shown->y = eng::StageFrame::cy - 86;
  eng::DisplayObject* field = shown.get();
  eng::Display& display = scene.engine().display;
  const auto show = [&display, field, typed] { display.setText(*field, *typed + "_"); };
  const double left = eng::StageFrame::cx - (kColumns - 1) * (kKeyWidth + kKeyGap) / 2;
  const std::string keys = kKeys;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const char c = keys[i];
    const std::size_t row = i / kColumns, column = i % kColumns;
    const double x = left + double(column) * (kKeyWidth + kKeyGap);
    const double y = eng::StageFrame::cy - 48 + double(row) * (kKeyHeight + kKeyGap);
    key(
        scene, c == ' ' ? "space" : std::string(1, c), x, y, c == ' ' ? kKeyWidth + 14 : kKeyWidth,
        [typed, show, c] {
          if (typed->size() < kLongestBoardName) *typed += c;
          show();
        },
        editor.get());
  }
  const double lastRow = eng::StageFrame::cy + 72;
  key(
      scene, "delete", eng::StageFrame::cx - 100, lastRow, 70,
      [typed, show] {
        if (!typed->empty()) typed->pop_back();
        show();
      },
      editor.get());
  key(
      scene, "OK", eng::StageFrame::cx, lastRow, 70,
      [typed, done] {
        const std::string taken = boardName(*typed);
        if (!taken.empty()) done(taken);
      },
      editor.get());
  key(
      scene, "Close", eng::StageFrame::cx + 100, lastRow, 70, [done] { done(""); }, editor.get());
  return editor;
}

}  // namespace game
