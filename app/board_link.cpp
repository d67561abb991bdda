/*
 * Carries requests to one server without holding up the game's loop and hands the answers back to
 * it. On the desktop `send` queues a job and a detached thread performs it, then moves it to
 * `answered`; in the browser the fetch callback puts it there. `deliver` runs the callbacks on the
 * thread that calls it. Both sides share the `Line` by shared pointer, so an answer that lands
 * after the `BoardLink` is gone still finds a live mutex.
 */
#include "app/board_link.h"

#include <algorithm>
#include <thread>

#ifndef __EMSCRIPTEN__
#include <httplib.h>
#else
#include <emscripten/fetch.h>

#include <cstring>
#endif

namespace game {

namespace {

constexpr int kConnectSeconds = 3;
// A round's verification may take the server up to 40 s.
constexpr int kAnswerSeconds = 60;

BoardAnswer request(const std::string& url, const std::string& path, const std::string& body, int timeoutMs) {
  BoardAnswer answer;
#ifndef __EMSCRIPTEN__
  httplib::Client client(url);
  // The limit is split into whole seconds and microseconds: 2500 ms becomes 2 s and 500000 µs,
  // while anything above 3000 ms is cut to 3 s.
  client.set_connection_timeout(std::min(kConnectSeconds * 1000, timeoutMs) / 1000,
                                std::min(kConnectSeconds * 1000, timeoutMs) % 1000 * 1000);
  client.set_read_timeout(timeoutMs / 1000, timeoutMs % 1000 * 1000);
  client.set_write_timeout(timeoutMs / 1000, timeoutMs % 1000 * 1000);
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
  client.enable_server_certificate_verification(true);  // an https board proves who it is
#endif
  httplib::Result result = body.empty() ? client.Get(path) : client.Post(path, body, "application/json");
  // A failed request leaves the status at 0, which `reached` reads as no answer.
  if (result) answer = {result->status, result->body};
#else
  (void)url, (void)path, (void)body, (void)timeoutMs;
#endif
  return answer;
}

}  // namespace

#ifndef __EMSCRIPTEN__

BoardLink::BoardLink(std::string url) : line_(std::make_shared<Line>()) {
  line_->url = std::move(url);
  // The thread holds its own share of the line and not `this`, so the link may be destroyed during
  // a request.
  std::thread([line = line_] { work(line); }).detach();
}

void BoardLink::send(const std::string& path, const std::string& jsonBody, Done done) {
  {
    std::lock_guard lock(line_->mutex);
    line_->queue.push_back({path, jsonBody, std::move(done), {}});
  }
  line_->wake.notify_all();
}

#else

// In the browser the page's fetch does the waiting; its answer comes in
// between two frames and waits for the loop as a thread's would.
BoardLink::BoardLink(std::string url) : line_(std::make_shared<Line>()) { line_->url = std::move(url); }

namespace {

struct InFlight {
  std::shared_ptr<void> line;
  std::function<void(BoardAnswer)> land;
  std::string body;
};

void landed(emscripten_fetch_t* fetch) {
  auto* flight = static_cast<InFlight*>(fetch->userData);
  BoardAnswer answer{fetch->status, fetch->data ? std::string(fetch->data, std::size_t(fetch->numBytes)) : ""};
  emscripten_fetch_close(fetch);
  flight->land(std::move(answer));
  delete flight;
}

}  // namespace

void BoardLink::send(const std::string& path, const std::string& jsonBody, Done done) {
  auto* flight = new InFlight;
  flight->line = line_;
  flight->body = jsonBody;
  flight->land = [line = line_, path, jsonBody, done = std::move(done)](BoardAnswer answer) {
    std::lock_guard lock(line->mutex);
    if (!line->stopping) line->answered.push_back({path, jsonBody, done, std::move(answer)});
  };
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, jsonBody.empty() ? "GET" : "POST");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  static const char* const kJson[] = {"Content-Type", "application/json", nullptr};
  if (!jsonBody.empty()) {
    attr.requestHeaders = kJson;
    // The fetch keeps only this pointer, so the body lives in `flight` until `landed` deletes it.
    attr.requestData = flight->body.data();
    attr.requestDataSize = flight->body.size();
  }
  attr.timeoutMSecs = kAnswerSeconds * 1000;
  attr.userData = flight;
  attr.onsuccess = landed;
  // Failures take the same path, so `done` hears of them too.
  attr.onerror = landed;
  emscripten_fetch(&attr, (line_->url + path).c_str());
}

#endif

BoardLink::~BoardLink() {
  {
    std::lock_guard lock(line_->mutex);
    line_->stopping = true;
  }
  line_->wake.notify_all();
}

BoardAnswer BoardLink::sendNow(const std::string& path, const std::string& jsonBody, int timeoutMs) {
  return request(line_->url, path, jsonBody, timeoutMs);
}

void BoardLink::deliver() {
  std::deque<Job> ready;
  {
    std::lock_guard lock(line_->mutex);
    // Taken out under the lock but run without it, because a callback may call `send`, which locks
    // the same mutex.
    ready.swap(line_->answered);
  }
  for (Job& job : ready) {
    if (job.done) job.done(job.answer);
  }
}

#ifndef __EMSCRIPTEN__
void BoardLink::work(const std::shared_ptr<Line>& line) {
  std::unique_lock lock(line->mutex);
  for (;;) {
    line->wake.wait(lock, [&line] { return line->stopping || !line->queue.empty(); });
    // Stopping comes before the queue: jobs still waiting are dropped and their callbacks do not
    // run.
    if (line->stopping) return;
    Job job = std::move(line->queue.front());
    line->queue.pop_front();
    // Unlocked during the request, so `send` and `deliver` need not wait for the network.
    lock.unlock();
    job.answer = request(line->url, job.path, job.body, kAnswerSeconds * 1000);
    lock.lock();
    line->answered.push_back(std::move(job));
  }
}

#endif

}  // namespace game
