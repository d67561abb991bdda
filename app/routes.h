#pragma once
#include <string>

#include "engine/scenes.h"

namespace game {

class App;

// The ways out of a scene.
enum class Way {
  Tour,  // start-up: the first-run flag is set
  Menu,  // start-up: a level has been shown; a level's menu button
  Easy,  // menu buttons
  Hard,
  Leaderboard,
  Credits,
  Forward,  // a transit scene's own timer
  Back,     // the back key
  Reload,   // a level's or the tour's reload button
  Next,     // the win panel's next button
  Quit,     // Done on a quit prompt: the application ends at once
  Play,     // the tour's play button
  Again,    // the reload button of the tour's result panels: the tour once more
};

// Every scene change the game makes: from where, on what, whether the
// hidden scenes are purged at the trigger, how long after the trigger the
// change comes, where to (empty: the application ends), and the effect.
struct Route {
  const char* from;
  Way way;
  bool purge;
  eng::Ms delay;
  const char* to;
  eng::Effect effect;
};

// clang-format off
inline constexpr Route kRoutes[] = {
  // from              way                purge  delay  to                effect
  {"main",            Way::Tour,         false,     0, "Tour",           eng::Effect::None},
  {"main",            Way::Menu,         false,     0, "menu",           eng::Effect::None},
  {"menu",            Way::Easy,         true,      0, "LoadingPageOne", eng::Effect::Fade},
  {"menu",            Way::Hard,         true,      0, "LoadingPageTwo", eng::Effect::Fade},
  {"menu",            Way::Leaderboard,  true,      0, "LeaderBoard",    eng::Effect::Fade},
  {"menu",            Way::Credits,      true,      0, "credits",        eng::Effect::Fade},
  {"LoadingPageOne",  Way::Forward,      true,   2000, "level1",         eng::Effect::None},
  {"LoadingPageTwo",  Way::Forward,      true,   2000, "level2",         eng::Effect::None},
  {"MenuPerge",       Way::Forward,      true,   2000, "menu",           eng::Effect::None},
  {"LeaderBoard",     Way::Back,         true,      0, "menu",           eng::Effect::Fade},
  {"credits",         Way::Back,         true,      0, "menu",           eng::Effect::Fade},
  {"level1",          Way::Reload,       true,   1000, "LoadingPageOne", eng::Effect::None},
  {"level2",          Way::Reload,       true,   1000, "LoadingPageTwo", eng::Effect::None},
  {"level1",          Way::Menu,         true,   1000, "MenuPerge",      eng::Effect::None},
  {"level2",          Way::Menu,         true,   1000, "MenuPerge",      eng::Effect::None},
  {"level1",          Way::Next,         true,   1000, "MenuPerge",      eng::Effect::None},
  {"level2",          Way::Next,         true,   1000, "MenuPerge",      eng::Effect::None},
  {"level1",          Way::Quit,         false,     0, "",               eng::Effect::None},
  {"level2",          Way::Quit,         false,     0, "",               eng::Effect::None},
  {"Tour",            Way::Play,         true,   1000, "LoadingPageOne", eng::Effect::None},
  {"Tour",            Way::Reload,       false,  1000, "LoadingPageOne", eng::Effect::None},
  {"Tour",            Way::Quit,         false,     0, "",               eng::Effect::None},
  {"Tour",            Way::Menu,         true,   1000, "MenuPerge",      eng::Effect::None},
  {"Tour",            Way::Again,        true,   1000, "LoadingPageTour", eng::Effect::None},
  {"LoadingPageTour", Way::Forward,      true,   2000, "Tour",           eng::Effect::None},
};
// clang-format on

// What the back key does while a scene is current.
enum class BackKey {
  Default,     // not handled: the platform's default (on the desktop, the game ends)
  Swallowed,   // handled and ignored, like every other key
  leave,       // purge, then take the scene's Way::Back
  QuitPrompt,  // the scene opens its quit prompt
};

struct BackKeyRule {
  const char* scene;
  BackKey back;
};

// clang-format off
inline constexpr BackKeyRule kBackKeys[] = {
  {"main",           BackKey::Default},  // the poster
  {"menu",           BackKey::Default},
  {"LoadingPageOne", BackKey::Swallowed},
  {"LoadingPageTwo", BackKey::Swallowed},
  {"MenuPerge",      BackKey::Swallowed},
  {"LoadingPageTour", BackKey::Swallowed},
  {"LeaderBoard",    BackKey::leave},
  {"credits",        BackKey::leave},
  {"level1",         BackKey::QuitPrompt},
  {"level2",         BackKey::QuitPrompt},
  {"Tour",           BackKey::QuitPrompt},
};
// clang-format on

const Route* findRoute(const std::string& from, Way way);
BackKey backKeyOf(const std::string& scene);

// Takes a scene's way out as its route says: purges when the route asks,
// then changes scene after the route's delay (a timer of the scene's own).
// Returns false when the scene has no such way.
bool follow(eng::Scene& from, Way way);
// The start-up's changes, made by the boot script rather than a scene.
bool followFromMain(eng::Engine& engine, Way way);

}  // namespace game
