#include "scripted_players.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace battletest {

namespace {

constexpr int kFireFinger = 1, kAimFinger = 2;
constexpr eng::Ms kRoundStart = 4000;
constexpr eng::Ms kFirstCarrier = 22000, kCarrierCycle = 12000;
constexpr eng::Ms kMoveEvery = 5;  // ms between two knob move events

// Writes the lines of a script in time order.
class Script {
public:
  explicit Script(const ScreenEdges& edges) : e_(edges), knobX_(edges.R - 50) {}

  void firePress(eng::Ms at) { touch(at, "began", e_.L + 50, e_.B - 25, kFireFinger); }
  void fireLift(eng::Ms at) { touch(at, "ended", e_.L + 50, e_.B - 25, kFireFinger); }

  // Grabs the knob where it is, drags it through `xs` (one move event
  // each) and lets go; returns when the finger is up.
  eng::Ms drag(eng::Ms at, const std::vector<double>& xs) {
    touch(at, "began", knobX_, e_.B - 20, kAimFinger);
    for (double x : xs) {
      at += kMoveEvery;
      touch(at, "moved", x, e_.B - 20, kAimFinger);
      knobX_ = std::clamp(x, e_.R - 174, e_.R - 50);
    }
    at += kMoveEvery;
    touch(at, "ended", knobX_, e_.B - 20, kAimFinger);
    return at;
  }

  double knobX() const { return knobX_; }
  const ScreenEdges& edges() const { return e_; }
  std::string text() const { return out_.str(); }

private:
  void touch(eng::Ms at, const char* phase, double x, double y, int finger) {
    out_ << at << " touch " << phase << ' ' << x << ' ' << y << ' ' << finger << '\n';
  }

  ScreenEdges e_;
  double knobX_;
  std::ostringstream out_;
};

// The two aims he uses, found by trying each knob position for a while:
// over the top toward the far ledges, where the monsters come off them.
// To the right: the knob to its right end, then 28 units back left (aim
// pose 6); to the left: to its left end, then 32 units back right (pose 3).
constexpr int kRightAimBack = 28, kLeftAimBack = 32;

std::vector<double> RightAimPath(const Script& s, int back = kRightAimBack) {
  const double R = s.edges().R;
  std::vector<double> xs;
  for (double x = s.knobX() + 1; x <= R - 50; ++x) xs.push_back(x);
  for (int i = 1; i <= back; ++i) xs.push_back(R - 50 - i);
  return xs;
}

std::vector<double> LeftAimPath(const Script& s, int back = kLeftAimBack) {
  const double R = s.edges().R;
  std::vector<double> xs;
  for (double x = s.knobX() - 1; x >= R - 174; --x) xs.push_back(x);
  for (int i = 1; i <= back; ++i) xs.push_back(R - 174 + i);
  return xs;
}

// Lifts the fire finger, turns, and presses again: moving the aim stops the
// shots, so a turn always costs a lift and a press.
void Turn(Script& s, eng::Ms at, bool toLeft) {
  s.fireLift(at);
  const eng::Ms done = s.drag(at + 10, toLeft ? LeftAimPath(s) : RightAimPath(s));
  s.firePress(done + 20);
}

// The careful player's aims: low, at the crowd nearest the tunnel on each side.
constexpr int kCarefulRightBack = 10, kCarefulLeftBack = 12;

// He keeps his finger on the fire button and only drags the aim: the shots
// start again as he lets the knob go.
void CarefulTurn(Script& s, eng::Ms at, bool toLeft) {
  s.drag(at, toLeft ? LeftAimPath(s, kCarefulLeftBack) : RightAimPath(s, kCarefulRightBack));
}

}  // namespace

// Carrier n (counted from 0) sets off at 22 s + 12 s n and hits the gunman
// 3 to 6 s later on his left stance (aiming right) for carriers 1 and 3 of
// the four, on his right stance for 2 and 4. The good player stands on the
// safe side of each carrier from 3 s before it sets off and turns to the
// other side 7 s into its flight.
std::string goodPlayerScript(const ScreenEdges& edges, eng::Ms until) {
  Script s(edges);
  s.drag(1000, RightAimPath(s));
  s.firePress(kRoundStart);
  bool left = false;
  for (eng::Ms at = kFirstCarrier - 3000; at < until; at += kCarrierCycle) {
    left = !left;
    Turn(s, at, left);
  }
  return s.text();
}

std::string carefulPlayerScript(const ScreenEdges& edges, eng::Ms until) {
  Script s(edges);
  s.drag(1000, RightAimPath(s, kCarefulRightBack));
  s.firePress(kRoundStart);
  // Carrier n spares the left side when n is even. Its bombs fall 3 to 6 s
  // after it sets off; between two carriers' bombs he crosses over and back.
  int n = 0;
  for (eng::Ms at = kFirstCarrier - 3000; at < until; at += kCarrierCycle, ++n) {
    const bool spared = n % 2 == 0;
    CarefulTurn(s, at, spared);
    CarefulTurn(s, at + 10000, !spared);
    CarefulTurn(s, at + 13000, spared);
    CarefulTurn(s, at + 16000, !spared);
  }
  return s.text();
}

std::string weakPlayerScript(const ScreenEdges& edges, eng::Ms) {
  Script s(edges);
  s.drag(1000, RightAimPath(s));
  s.firePress(kRoundStart);
  return s.text();
}

ScriptedPlay::ScriptedPlay(eng::Engine& engine, const std::string& script) : engine_(engine) {
  std::string error;
  if (!eng::parseInputScript(script, lines_, error)) throw std::runtime_error(error);
}

void ScriptedPlay::runUntil(eng::Ms ms) {
  while (engine_.clock.now() < ms) {
    engine_.frame([this] {
      for (; next_ < lines_.size() && lines_[next_].time <= engine_.clock.now(); ++next_) {
        const eng::InputEvent& l = lines_[next_];
        if (l.isKey) {
          engine_.input.key(l.key, l.keyPhase);
        } else {
          engine_.input.touch(l.touchPhase, l.touchId, l.x, l.y);
        }
      }
    });
  }
}

}  // namespace battletest
