// tunnel-gunner-server: the world board. See README, "The world board server".
#include <httplib.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <thread>

#include "api.h"
#include "board_store.h"
#include "options.h"
#include "site.h"
#include "verifier.h"

namespace {

using board::ServerOptions;
using Clock = std::chrono::steady_clock;

// Requests served at once. A submission holds its thread while it waits for
// a worker, so there are many more threads than workers: board reads go on
// beside a queue of verifications.
constexpr std::size_t kRequestThreads = 96;

thread_local Clock::time_point requestStart;

void logRequest(const httplib::Request& req, const httplib::Response& res) {
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - requestStart).count();
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &utc);
  // The path without its query: an around= may hold a player's key.
  std::printf("%s %s %s %s %d %.1f ms\n", when, req.remote_addr.c_str(), req.method.c_str(), req.path.c_str(),
              res.status, ms);
  std::fflush(stdout);
}

// SIGTERM and SIGINT stop the server from a thread of their own: it stops
// taking requests and finishes those in hand, verifications included.
void stopOnSignals(httplib::Server& server) {
  std::thread([&server] {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    int sig = 0;
    sigwait(&stop, &sig);
    std::printf("tunnel-gunner-server: %s, finishing the requests in hand\n", sig == SIGTERM ? "SIGTERM" : "SIGINT");
    std::fflush(stdout);
    server.stop();
  }).detach();
}

int serve(const ServerOptions& options) {
  if (!board::isPostgresUrl(options.database)) {
    std::error_code ec;
    const auto folder = std::filesystem::path(options.database).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  }
  board::BoardStore store(options.database);
  board::Verifier verifier(options.verifier, options.limits, options.workers);
  httplib::Server server;
  server.new_task_queue = [] { return new httplib::ThreadPool(kRequestThreads); };
  // The headers and the body go out in two writes: without this, the
  // second waits for the client's delayed acknowledgement (40 ms).
  server.set_tcp_nodelay(true);
  server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
    requestStart = Clock::now();
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server.set_logger(logRequest);
  board::BoardApi api(options, store, verifier);
  api.install(server);
  if (!options.site.empty()) board::serveSite(server, options.site);
  // Port 0: any free one, named in the line below (the tests start servers so).
  const int port = options.port == 0 ? server.bind_to_any_port(options.host)
                                     : (server.bind_to_port(options.host, options.port) ? options.port : -1);
  if (port <= 0) {
    std::fprintf(stderr, "tunnel-gunner-server: cannot listen on %s:%d\n", options.host.c_str(), options.port);
    return 1;
  }
  stopOnSignals(server);
  std::printf("tunnel-gunner-server: listening on http://%s:%d/ (%s, %d workers)\n", options.host.c_str(), port,
              board::isPostgresUrl(options.database) ? "PostgreSQL" : options.database.c_str(), options.workers);
  std::fflush(stdout);
  server.listen_after_bind();
  std::printf("tunnel-gunner-server: stopped\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int exitCode = 0;
  const auto options = board::parseOptions(argc, argv, exitCode);
  if (!options) return exitCode;
  // Blocked here, before any thread starts, so only the signal thread takes
  // them; the verifiers unblock them again.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  signal(SIGPIPE, SIG_IGN);
  requestStart = Clock::now();
  try {
    return serve(*options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tunnel-gunner-server: %s\n", e.what());
    return 1;
  }
}
