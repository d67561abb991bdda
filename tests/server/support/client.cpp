/*
 * Turns HTTP results into Reply values and writes the text of made-up replays. Each request goes
 * out through the one httplib client in get or postRaw, and both pass the result to reply, so a
 * failed connection shows as status 0 and not as an exception.
 */
#include "client.h"

#include <gtest/gtest.h>

#include "engine/replay.h"

namespace servertest {

namespace {

Reply reply(const httplib::Result& r) {
  Reply out;
  if (!r) return out;
  out.status = r->status;
  out.text = r->body;
  out.retryAfter = r->get_header_value("Retry-After");
  // With exceptions off, a body that is not JSON becomes a discarded value; text still holds what
  // came.
  out.body = json::parse(r->body, nullptr, false);
  return out;
}

}  // namespace

BoardClient::BoardClient(int port) : http_("127.0.0.1", port) {
  http_.set_read_timeout(120);
  http_.set_write_timeout(60);
}

Reply BoardClient::get(const std::string& path) { return reply(http_.Get(path)); }

Reply BoardClient::postRaw(const std::string& path, const std::string& body) {
  return reply(http_.Post(path, body, "application/json"));
}

json BoardClient::ticket(const std::string& key) {
  const Reply r = post("/api/v1/tickets", {{"player", key}});
  // Does not stop the test: the body is returned even after a failure.
  EXPECT_EQ(r.status, 200) << r.text;
  return r.body;
}

std::string madeUpReplay(long long wallclock, const std::string& size, const std::string& level, int inputLines) {
  std::string text = std::string("tunnel-gunner replay 1\nversion ") + eng::kGameVersion + "\nlevel " + level +
                     "\nwallclock " + std::to_string(wallclock) + "\nsize " + size + "\nstart 0 boot\n";
  // Up to 100 lines fit before the end, so a count can tell made-up rounds apart.
  for (int i = 0; i < inputLines; ++i) text += std::to_string(4000 + 10 * i) + " touch began 30 295 1\n";
  // Input times are 4000 + 10 * i, so the hundredth line is at 4990, still before this end.
  return text + "end 5000\noutcome won 160 5300 40\n";
}

}  // namespace servertest
