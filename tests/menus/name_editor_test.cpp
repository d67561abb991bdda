#include "menus/name_editor.h"

#include <gtest/gtest.h>

#include "app/board_settings.h"
#include "menus_fixture.h"

namespace game {
namespace {

TEST(BoardName, TakesWhatTheBoardTakesAndNothingElse) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Gunner-0042", "Gunner-0042"},
      {"  Ann B. ", "Ann B."},
      {"a_b-c.d", "a_b-c.d"},
      {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
      {"ABCDEFGHIJKLMNOPQ", ""},
      {"", ""},
      {"    ", ""},
      {"Ann;DROP", ""},
      {"Zoë", ""},
  };
  for (const auto& [typed, taken] : cases) EXPECT_EQ(boardName(typed), taken) << typed;
}

// The editor over the menu, driven as the window drives it: typed text and
// keys through the engine's input, taps on its grid.
class NameEditorOverMenu : public menutest::Menus {
protected:
  void open(const std::string& name, bool selected = false) {
    eng::Scene& scene = *engine->scenes.scene("menu");
    editor =
        std::make_unique<NameEditor>(scene, name, selected, "", [this](const std::string& n) { answers.push_back(n); });
  }
  void type(const std::string& text) {
    engine->frame([&] { engine->feed({.isText = true, .text = text}); });
  }
  void press(const std::string& key) {
    engine->frame([&] { engine->feed({.isKey = true, .key = key, .keyPhase = eng::KeyPhase::Down}); });
    engine->frame([&] { engine->feed({.isKey = true, .key = key, .keyPhase = eng::KeyPhase::Up}); });
  }
  std::string shown() { return obj("nameTyped")->text; }
  void TearDown() override {
    editor.reset();  // before the engine it types into
    Menus::TearDown();
  }

  std::unique_ptr<NameEditor> editor;
  std::vector<std::string> answers;
};

TEST_F(NameEditorOverMenu, TypesWhatANameHoldsDeletesWithBackspaceAndEnterIsOk) {
  open("Gunner-0042");
  EXPECT_TRUE(engine->input.typing());
  for (int i = 0; i < 11; ++i) press("backspace");
  type("Zoë Ann;");  // "ë" and ";" cannot be in a name
  type("a");
  press("d");  // the key of a typed letter moves no focus and presses nothing
  EXPECT_EQ(shown(), "Zo Anna_");
  type("0123456789ABCDEF");
  EXPECT_EQ(editor->typed(), "Zo Anna012345678") << "16 characters at most";
  EXPECT_EQ(scene(), "menu") << "Backspace is not the back key while the editor is open";
  EXPECT_FALSE(engine->system.exitRequested());
  press("enter");
  EXPECT_EQ(answers, (std::vector<std::string>{"Zo Anna012345678"}));
  press("enter");
  EXPECT_EQ(answers.size(), 1u) << "the editor answers once";
  editor.reset();
  EXPECT_FALSE(engine->input.typing());
  EXPECT_EQ(obj("nameEditor"), nullptr);
}

// A name the player never chose opens selected: the first key replaces it
// whole, by typing, by the grid, or by delete; later keys go on from the end.
TEST_F(NameEditorOverMenu, ANameOpenedSelectedIsReplacedByTheFirstEdit) {
  for (const char* first : {"type", "grid", "delete"}) {
    SCOPED_TRACE(first);
    open("Gunner-0042", true);
    EXPECT_EQ(shown(), "Gunner-0042") << "no caret while it is selected";
    if (std::string(first) == "type") type("Z");
    if (std::string(first) == "grid") tap("nameKey Z");
    if (std::string(first) == "delete") {
      press("backspace");
      type("Z");
    }
    type("ed");
    press("enter");
    EXPECT_EQ(answers, (std::vector<std::string>{"Zed"}));
    answers.clear();
    editor.reset();
  }
}

TEST_F(NameEditorOverMenu, EscapeClosesItAndTheSceneUnderItHearsNothing) {
  open("Bo");
  tap("easyButton");  // under the editor: out of reach
  press("back");
  EXPECT_EQ(answers, (std::vector<std::string>{""}));
  runFor(1500);
  EXPECT_EQ(scene(), "menu");
  EXPECT_FALSE(engine->system.exitRequested());
}

TEST_F(NameEditorOverMenu, WithTheFocusOnTheGridEnterPressesTheKeyAndTypingTakesItOff) {
  open("Bo");
  press("down");  // the focus shows on the grid
  press("enter");
  EXPECT_EQ(editor->typed().size(), 3u) << "Enter pressed the focused key";
  EXPECT_TRUE(answers.empty());
  type("b");
  press("enter");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], editor->typed());
  EXPECT_TRUE(answers[0].ends_with("b"));
}

TEST_F(NameEditorOverMenu, AnEmptyNameIsNoAnswerAndTheEditorStays) {
  open("A");
  press("backspace");
  type("  ");
  press("enter");
  EXPECT_TRUE(answers.empty());
  EXPECT_NE(obj("nameEditor"), nullptr);
}

}  // namespace
}  // namespace game
