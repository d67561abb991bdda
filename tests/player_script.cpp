// Prints a scripted player's input script for a battle level shown at time 0, on the 960 x 640
// screen (L = 0, R = 480, B = 320), for tests outside C++ (the browser's world board test
// records the good player's winning round with it).
//
// usage: player_script good|careful|weak UNTIL_MS
#include <cstdio>
#include <cstdlib>
#include <string>

#include "battle/scripted_players.h"

int main(int argc, char** argv) {
  const std::string player = argc == 3 ? argv[1] : "";
  char* end = nullptr;
  const long long until = argc == 3 ? std::strtoll(argv[2], &end, 10) : 0;
  if (player.empty() || !end || *end || until <= 0 || until > 86400000) {
    std::fputs("usage: player_script good|careful|weak UNTIL_MS\n", stderr);
    return 2;
  }
  const battletest::ScreenEdges edges{0, 480, 320};
  std::string script;
  if (player == "good") {
    script = battletest::goodPlayerScript(edges, until);
  } else if (player == "careful") {
    script = battletest::carefulPlayerScript(edges, until);
  } else if (player == "weak") {
    script = battletest::weakPlayerScript(edges, until);
  } else {
    std::fprintf(stderr, "player_script: no player '%s'\n", player.c_str());
    return 2;
  }
  std::fputs(script.c_str(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
