// A stand-in for the game as the server's verifier, for the tests: it takes
// the game's options, and the replay's screen size says how to misbehave
// (or to pass a made-up round as verified).
// Any other size hands the replay to the real game. Built a second time as
// the quick verifier, which answers "does not match" at once (the mutation
// test sends thousands of replays).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  std::string file;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--replay") file = argv[i + 1];
  }
#ifdef TG_QUICK_VERIFIER
  std::printf("won 1 s, 0 diamonds, energy 0: the recorded round was something else\n");
  return 1;
#endif
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string replay = text.str();
  if (replay.find("\nsize 1111 111\n") != std::string::npos) {
    for (;;) pause();  // hangs without using the processor
  }
  if (replay.find("\nsize 2222 222\n") != std::string::npos) std::abort();
  if (replay.find("\nsize 3333 333\n") != std::string::npos) {
    volatile unsigned long spins = 0;
    for (;;) spins = spins + 1;
  }
  if (replay.find("\nsize 4444 444\n") != std::string::npos) {
    std::vector<char*> blocks;
    for (;;) {
      char* block = static_cast<char*>(std::malloc(64 << 20));
      if (!block) return 3;  // the limit held
      for (int i = 0; i < (64 << 20); i += 4096) block[i] = 1;
      blocks.push_back(block);
    }
  }
  if (replay.find("\nsize 7777 777\n") != std::string::npos) sleep(2);  // slow, then verified
  if (replay.find("\nsize 6666 666\n") != std::string::npos || replay.find("\nsize 7777 777\n") != std::string::npos) {
    std::printf("won 160 s, 5300 diamonds, energy 40: matches the recorded round\n");
    return 0;
  }
  if (replay.find("\nsize 5555 555\n") != std::string::npos) {
    std::printf("won twelve seconds\n");
    return 0;
  }
  argv[0] = const_cast<char*>(TG_BINARY);
  execv(TG_BINARY, argv);
  return 127;
}
