/*
 * Spells a board name from three inputs, the button grid, the engine's text field and its key
 * events, which meet in the same few methods. An edit goes through add or erase, which change
 * typed_ and then call show to redraw it; an exit goes through finish, which hands the result to
 * done_. Once finished_ is set, edits and exits do nothing, since the owner removes the editor
 * only later. The callbacks hold `this`, so the destructor closes the text field along with the
 * screen.
 */
#include "menus/name_editor.h"

#include "app/board_settings.h"
#include "engine/edges.h"
#include "menus/screen.h"

namespace game {

namespace {

// Forty keys fill four rows of ten, their centres 28 apart from cy - 48 to cy + 36. A forty-first
// would open a row at cy + 64 and run into the delete, OK and Close row at cy + 72.
constexpr const char* kKeys = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_. ";
constexpr int kColumns = 10;
constexpr double kKeyWidth = 30, kKeyHeight = 24, kKeyGap = 4;
constexpr eng::Color kVeil{6, 6, 16, 235}, kGold{236, 188, 72, 255}, kWarning{255, 140, 110, 255};
constexpr eng::Color kWhite{255, 255, 255, 255}, kSelection{126, 94, 30, 255};

// The label is a sibling of the button, not its child: moving the returned button alone would
// leave its text behind.
eng::Obj gridKey(eng::Scene& scene, const std::string& label, double x, double y, double width,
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

NameEditor::NameEditor(eng::Scene& scene, const std::string& name, bool selected, const std::string& note,
                       std::function<void(const std::string& name)> done)
    : engine_(scene.engine()), typed_(name), done_(std::move(done)) {
  const eng::StageFrame& f = scene.engine().stage;
  editor_ = scene.group();
  editor_->name = "nameEditor";
  editor_->modal = true;
  eng::Obj veil = scene.rect({f.R - f.L, f.B - f.T}, kVeil, editor_.get());
  veil->x = (f.L + f.R) / 2;
  veil->y = (f.T + f.B) / 2;
  eng::pin(veil, eng::EdgeX::Span, eng::EdgeY::Span);
  eng::Obj title = whiteText(scene, "Your name on the world board", 22, editor_.get());
  title->x = eng::StageFrame::cx;
  title->y = eng::StageFrame::cy - (note.empty() ? 120 : 128);
  if (!note.empty()) {
    eng::Obj why = scene.text(note, "Digitalt.ttf", 14, kWarning, editor_.get());
    why->name = "nameNote";
    why->x = eng::StageFrame::cx;
    why->y = eng::StageFrame::cy - 107;
  }
  // An empty name cannot be selected, so the editor then opens with the "_" cursor instead of a
  // highlight.
  whole_ = selected && !typed_.empty();
  selection_ = scene.rect({10, 28}, kSelection, editor_.get());
  selection_->x = eng::StageFrame::cx;
  selection_->y = eng::StageFrame::cy - 86;
  shown_ = scene.text(typed_, "Digitalt.ttf", 24, kGold, editor_.get());
  shown_->name = "nameTyped";
  shown_->x = eng::StageFrame::cx;
  shown_->y = eng::StageFrame::cy - 86;
  show();
  // The centre of the first column: 9 steps of 34 make 306, so the columns run from cx - 153 to cx
  // + 153.
  const double left = eng::StageFrame::cx - (kColumns - 1) * (kKeyWidth + kKeyGap) / 2;
  const std::string keys = kKeys;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const char c = keys[i];
    const std::size_t row = i / kColumns, column = i % kColumns;
    const double x = left + double(column) * (kKeyWidth + kKeyGap);
    const double y = eng::StageFrame::cy - 48 + double(row) * (kKeyHeight + kKeyGap);
    gridKey(
        scene, c == ' ' ? "space" : std::string(1, c), x, y, c == ' ' ? kKeyWidth + 14 : kKeyWidth,
        [this, c] { add(c); }, editor_.get());
  }
  const double lastRow = eng::StageFrame::cy + 72;
  gridKey(
      scene, "delete", eng::StageFrame::cx - 100, lastRow, 70, [this] { erase(); }, editor_.get());
  gridKey(
      scene, "OK", eng::StageFrame::cx, lastRow, 70, [this] { finish(typed_); }, editor_.get());
  gridKey(
      scene, "Close", eng::StageFrame::cx + 100, lastRow, 70, [this] { finish(""); }, editor_.get());
  // A focus left on a button under the screen would press it through the screen.
  scene.engine().controls.focus().clear();
  // One event may bring several characters; each passes through add, so the length limit holds
  // here as it does for the grid.
  textField_ = scene.engine().input.openTextField({
      .typed =
          [this](const std::string& text) {
            for (const char c : text) {
              if (boardNameCharacter(c)) add(c);
            }
            // Typing takes the keys off the grid: Enter is then OK.
            engine_.controls.focus().clear();
          },
      .key = [this](const eng::KeyEvent& k) { return editKey(k); },
  });
}

NameEditor::~NameEditor() {
  engine_.input.closeTextField(textField_);
  if (editor_) editor_->removeSelf();
}

// With "ANNA" selected, B gives "B"; unselected it gives "ANNAB". At the longest length the
// character is dropped.
void NameEditor::add(char c) {
  if (finished_) return;
  if (whole_) typed_.clear();
  whole_ = false;
  if (typed_.size() < kLongestBoardName) typed_ += c;
  show();
}

void NameEditor::erase() {
  if (finished_) return;
  if (whole_) typed_.clear();
  whole_ = false;
  // A selected name has just been cleared, and pop_back on an empty string is undefined, hence the
  // test.
  if (!typed_.empty()) typed_.pop_back();
  show();
}

void NameEditor::show() {
  shown_->color = whole_ ? kWhite : kGold;
  engine_.display.setText(*shown_, whole_ ? typed_ : typed_ + "_");
  // The highlight is measured from the text just set, so setText has to come first.
  selection_->width = whole_ ? shown_->width + 12 : 0;
  selection_->alpha = whole_ ? 1 : 0;
}

// An empty name means Close. finished_ is set before done_ is called, so a second press that
// arrives during or after the callback cannot report again.
void NameEditor::finish(const std::string& name) {
  if (finished_) return;
  if (name.empty()) {
    finished_ = true;
    return done_("");
  }
  const std::string taken = boardName(name);
  if (taken.empty()) return;  // nothing a board takes yet: the editor stays
  finished_ = true;
  done_(taken);
}

// Backspace deletes as it goes down; Enter and Escape act as they come up,
// as a button acts when the finger lifts. Each press is the editor's whole.
bool NameEditor::editKey(const eng::KeyEvent& k) {
  const bool up = k.phase == eng::KeyPhase::Up;
  if (k.name == "backspace") {
    if (!up) erase();
    return true;
  }
  if (k.name == "back") {
    if (up) finish("");
    return true;
  }
  // With the focus on a grid button this falls through to false, which leaves Enter to that
  // button.
  if (k.name == "enter" && !engine_.controls.focus().focused()) {
    if (up) finish(typed_);
    return true;
  }
  return false;
}

}  // namespace game
