// Plays a submitted replay in a process of its own: the game's own headless
// replay check (`tunnel-gunner --headless --replay FILE`), with limits on
// its processor time, memory and wall-clock time, no shell and an empty save
// folder. Whatever the file does to that process, the server goes on.
#pragma once
#include <condition_variable>
#include <mutex>
#include <string>

namespace board {

struct VerifierLimits {
  long long cpuSeconds = 20;
  long long wallSeconds = 40;
  long long memoryMegabytes = 512;  // address space; 0: none (the sanitizers reserve terabytes)
};

struct Verdict {
  enum class Kind {
    Matches,       // the server's run reached the recorded outcome
    DoesNotMatch,  // it reached another one
    Refused,       // the game would not play the file
    Failed,        // crashed, hung, over a limit, or said something unreadable
  };
  Kind kind = Kind::Failed;
  std::string result;     // "won", "lost" or "running", as the server's run ended
  long long seconds = 0;  // that run's round clock
  std::string detail;     // what the game said, or why it failed
};

class Verifier {
public:
  // `program` is the game (or, in the tests, a stand-in taking its options).
  Verifier(std::string program, VerifierLimits limits, int workers);
  // Waits for a free worker, then plays `replay`.
  Verdict verify(const std::string& replay);

private:
  Verdict run(const std::string& replay);

  std::string program_;
  VerifierLimits limits_;
  std::mutex mutex_;
  std::condition_variable freed_;
  int free_;
};

}  // namespace board
