// Requests to a test server, over real HTTP.
#pragma once
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

namespace servertest {

using nlohmann::json;

struct Reply {
  int status = 0;  // 0: no answer at all
  json body;
  std::string text, retryAfter;
};

class BoardClient {
public:
  explicit BoardClient(int port);
  Reply get(const std::string& path);
  Reply postRaw(const std::string& path, const std::string& body);
  Reply post(const std::string& path, const json& body) {
    return postRaw(path, body.dump(-1, ' ', false, json::error_handler_t::replace));
  }
  // A ticket's body; fails the test when there is none.
  json ticket(const std::string& key);
  Reply submit(const std::string& key, const std::string& name, const std::string& ticket, const std::string& replay) {
    return post("/api/v1/rounds", {{"player", key}, {"name", name}, {"ticket", ticket}, {"replay", replay}});
  }

private:
  httplib::Client http_;
};

// A replay that reads as a whole won round of `level` but was never played:
// enough for every check before the verification, and for the stand-in
// verifiers.
std::string madeUpReplay(long long wallclock, const std::string& size = "960 640", const std::string& level = "level1",
                         int inputLines = 4);

}  // namespace servertest
