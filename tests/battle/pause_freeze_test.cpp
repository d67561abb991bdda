#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/input_script.h"
#include "engine/replay.h"
#include "engine/replay_format.h"
#include "level_fixture.h"
#include "scripted_players.h"

namespace battletest {
namespace {

using eng::Clock;
using eng::Ms;

// The frame a time falls on: the first frame at or after it.
std::int64_t frameOf(Ms t) { return (t * eng::kFramesPerSecond + 999) / 1000; }

enum class Player { None, Good, Weak };

struct PauseCase {
  const char* name;
  const char* scene;
  Player player;
  Ms pauseAt;       // the frame of the pause tap (or back key) is the first at or after it
  int pauseFrames;  // how long the pause lasts
  Ms until;         // how long the unpaused round runs
};

// clang-format off
const PauseCase kCases[] = {
  // during a carrier's flight and its hit checks (the first sets off at 22 s, bombs fall 3 to 6 s later)
  {"CarrierWindow",       "level1", Player::Weak, 25500, 97,   40000},
  {"OneFrame",            "level1", Player::Good, 24010, 1,    40000},
  // while shots are in flight: the good player fires from 4 s
  {"DuringAShot",         "level1", Player::Good, 4050,  2,    20000},
  {"LongOnHard",          "level2", Player::Good, 30000, 1800, 60000},
  {"BeforeTheRoundStart", "level2", Player::None, 2000,  150,  30000},
  // the Tour's wave starts at 25 800 and its spawning stops at 32 000
  {"TourAcrossTheWave",   "Tour",   Player::None, 25000, 60,   40000},
  {"TourAcrossTheStop",   "Tour",   Player::None, 31000, 61,   45000},
};
// clang-format on

// The same round twice: as scripted, and with a pause inserted at `pauseAt`
// for `pauseFrames` frames (everything the script does from then on comes
// that many frames later). The two must be one round: the same events, the
// later ones later by the pause, and the same state at the end.
class PauseFreeze : public LevelTest, public ::testing::WithParamInterface<PauseCase> {
protected:
  struct Run {
    std::vector<std::pair<std::int64_t, std::string>> events;  // frame, what
    std::map<std::string, std::string> state;
    std::optional<eng::RoundOutcome> outcome;
  };

  static std::string script(Player p, Ms until) {
    const ScreenEdges edges{0, 480, 320};  // 960 x 640
    if (p == Player::Good) return goodPlayerScript(edges, until);
    if (p == Player::Weak) return weakPlayerScript(edges, until);
    return "";
  }

  // The script with a pause inserted: its lines from the pause on move by
  // whole frames; the pause is the pause button and its Continue on the
  // levels, the back key and the prompt's Close in the Tour.
  static std::string withPause(const std::string& text, const PauseCase& c) {
    std::vector<eng::InputEvent> lines;
    std::string error;
    EXPECT_TRUE(eng::parseInputScript(text, lines, error)) << error;
    const std::int64_t pauseFrame = frameOf(c.pauseAt);
    const Ms pauseTime = Clock::frameTime(pauseFrame), resumeTime = Clock::frameTime(pauseFrame + c.pauseFrames);
    const bool tour = std::string(c.scene) == "Tour";
    std::ostringstream out;
    bool inserted = false;
    auto insert = [&] {
      if (tour) {
        out << pauseTime << " key back down\n" << pauseTime << " key back up\n";
        out << resumeTime << " touch began 204 203 9\n" << resumeTime << " touch ended 204 203 9\n";
      } else {
        out << pauseTime << " touch began 460 10 9\n" << pauseTime << " touch ended 460 10 9\n";
        out << resumeTime << " touch began 175 173 9\n" << resumeTime << " touch ended 175 173 9\n";
      }
      inserted = true;
    };
    for (const eng::InputEvent& l : lines) {
      const std::int64_t f = frameOf(l.time);
      if (f >= pauseFrame && !inserted) insert();
      eng::InputEvent moved = l;
      if (f >= pauseFrame) moved.time = Clock::frameTime(f + c.pauseFrames);
      out << eng::scriptLine(moved.time, moved) << '\n';
    }
    if (!inserted) insert();
    return out.str();
  }

  Run play(const std::string& text, Ms until) {
    start(GetParam().scene);
    ScriptedPlay play(*engine, text);
    play.runUntil(until);
    Run r;
    for (const std::string& line : engine->events.lines()) {
      const auto space = line.find(' ');
      r.events.emplace_back(frameOf(std::stoll(line.substr(0, space))), line.substr(space + 1));
    }
    eng::StateDump state;
    level().publish(state);
    r.state = {state.values().begin(), state.values().end()};
    r.outcome = eng::readOutcome(*engine);
    TearDown();
    return r;
  }
};

TEST_P(PauseFreeze, APauseChangesNothingButWhen) {
  const PauseCase& c = GetParam();
  const std::string plain = script(c.player, c.until);
  const Run a = play(plain, c.until);
  const Ms later = Clock::frameTime(frameOf(c.until) + c.pauseFrames);
  const Run b = play(withPause(plain, c), later);

  // Every event of the plain round, at its frame or later by the pause; the
  // paused one has nothing else but the buttons' own sounds.
  const std::int64_t pauseFrame = frameOf(c.pauseAt);
  std::vector<std::pair<std::int64_t, std::string>> expected, seen;
  for (const auto& [f, what] : a.events) expected.emplace_back(f < pauseFrame ? f : f + c.pauseFrames, what);
  for (const auto& e : b.events) {
    if (e.second.find("ButtonTap") == std::string::npos) seen.push_back(e);
  }
  for (std::size_t i = 0; i < std::min(seen.size(), expected.size()); ++i) {
    if (seen[i] != expected[i]) {
      ADD_FAILURE() << "first difference at event " << i << ": frame " << seen[i].first << " " << seen[i].second
                    << " where the plain round has frame " << expected[i].first << " " << expected[i].second;
      break;
    }
  }
  EXPECT_EQ(seen.size(), expected.size());

  ASSERT_TRUE(a.outcome && b.outcome);
  EXPECT_EQ(*b.outcome, *a.outcome);
  for (const auto& [key, value] : a.state) {
    if (key == "backKeyArmed") continue;  // the back key's own latch, in the Tour
    EXPECT_EQ(b.state.at(key), value) << key;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, PauseFreeze, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace battletest
