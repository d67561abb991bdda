// SDL's keyboard events as the window's backend turns them into the game's,
// around a text field: no window is needed for keys and text.
#include <SDL.h>

#include <cstring>

#include "engine/replay_view.h"
#include "engine/sdl_events.h"
#include "engine_fixture.h"

namespace enginetest {
namespace {

class SdlText : public EngineTest {
protected:
  SdlText() {
    engine.input.addKeyListener([this](const eng::KeyEvent& k) {
      heard.push_back("listener " + k.name);
      return true;
    });
  }
  void key(SDL_Keycode sym, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    events.handle(e);
  }
  void text(const char* typed) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, typed, sizeof e.text.text - 1);
    events.handle(e);
  }
  int openField() {
    return engine.input.openTextField({
        .typed = [this](const std::string& t) { heard.push_back("typed " + t); },
        .key =
            [this](const eng::KeyEvent& k) {
              if (k.name != "backspace") return false;
              if (k.phase == eng::KeyPhase::Down) heard.push_back("field backspace");
              return true;
            },
    });
  }

  eng::SdlEvents events{engine, nullptr, nullptr};
  std::vector<std::string> heard;
};

TEST_F(SdlText, BackspaceIsTheBackKeyUntilAFieldIsOpenThenItDeletesAndHeldDeletesOn) {
  key(SDLK_BACKSPACE, true);
  key(SDLK_BACKSPACE, false);
  text("x");  // no field: SDL's text goes nowhere
  const int field = openField();
  EXPECT_TRUE(SDL_IsTextInputActive()) << "text input runs while the field is open";
  text("Ann");
  key(SDLK_BACKSPACE, true);
  key(SDLK_BACKSPACE, true, true);  // held
  key(SDLK_BACKSPACE, false);
  key(SDLK_ESCAPE, false);  // Escape stays the back key
  engine.input.closeTextField(field);
  EXPECT_FALSE(SDL_IsTextInputActive());
  EXPECT_EQ(heard, (std::vector<std::string>{"listener back", "listener back", "typed Ann", "field backspace",
                                             "field backspace", "listener back"}));
}

// A watched round's keys: the back key leaves as it lifts, so that its lift
// never reaches the game the watcher goes back to; the others act as they go down.
TEST(PlaybackKeys, EscapeLeavesOnItsLiftAndTheOthersOnTheirPress) {
  eng::PlaybackKeys keys;
  const auto press = [&keys](SDL_Keycode sym, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    keys.handle(e);
  };
  press(SDLK_SPACE, true);
  press(SDLK_SPACE, true, true);  // held: one press
  EXPECT_TRUE(keys.paused);
  press(SDLK_4, true);
  EXPECT_EQ(keys.speed, 4);
  press(SDLK_ESCAPE, true);
  EXPECT_FALSE(keys.leave) << "not while it is held";
  press(SDLK_ESCAPE, false);
  EXPECT_TRUE(keys.leave);
}

}  // namespace
}  // namespace enginetest
