#pragma once
#include <string>

#include "engine/engine.h"

namespace game {

// The poster that stands while the game starts and while a level loads:
// "poster.png" covering the whole visible screen at its own shape (scaled
// until it fills the screen and centred, so a wide or tall window crops it
// instead of stretching it), a small gunman pacing to and fro in front of the
// tunnel, and, on the loading pages, the words "Loading.." whose dots run
// with the level that is coming under them.
// Everything it starts belongs to `owner` and ends with `remove`.
class Poster {
public:
  // `coming` names the level a loading page leads to ("" for none).
  Poster(eng::Engine& engine, eng::OwnerId owner, bool loadingWords, const std::string& coming = "");
  ~Poster() { remove(); }
  Poster(const Poster&) = delete;
  Poster& operator=(const Poster&) = delete;

  void remove();

  eng::Obj image, walker, words, comingWords;

private:
  void pace();
  void nextDots();

  eng::Engine& engine_;
  eng::OwnerId owner_;
  eng::TimerId paceTimer_, dotsTimer_;
  int dots_ = 2;
  double wordsLeft_ = 0;
};

}  // namespace game
