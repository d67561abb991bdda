#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace game {

// One answer of the world board: the HTTP status (0: no answer at all, the
// server gone or the time out) and its body.
struct BoardAnswer {
  int status = 0;
  std::string body;
  bool reached() const { return status != 0; }
};

// The game's line to the world board. Requests go out on a thread of their
// own, one after another; their answers wait until the game's loop takes
// them (`deliver`, once a frame), so no frame ever waits on the network.
class BoardLink {
public:
  explicit BoardLink(std::string url);
  ~BoardLink();
  BoardLink(const BoardLink&) = delete;
  BoardLink& operator=(const BoardLink&) = delete;

  using Done = std::function<void(const BoardAnswer&)>;
  // `jsonBody` empty: a GET. `done` runs on the game's loop, in `deliver`.
  void send(const std::string& path, const std::string& jsonBody, Done done);
  // The same, waiting here for the answer (the headless driver's ticket).
  BoardAnswer sendNow(const std::string& path, const std::string& jsonBody, int timeoutMs);
  // Runs the callbacks of the answers that came in; on the game's loop.
  void deliver();

private:
  struct Job {
    std::string path, body;
    Done done;
    BoardAnswer answer;
  };
  // Shared with the thread, which may still wait on an answer when the game
  // ends: it is let go then, and what it was sending stays in pending/.
  struct Line {
    std::string url;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> queue, answered;
    bool stopping = false;
  };
  static void work(const std::shared_ptr<Line>& line);

  std::shared_ptr<Line> line_;
};

}  // namespace game
