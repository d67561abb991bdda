// The world board's HTTP interface under /api/v1, and /healthz.
#pragma once
#include <httplib.h>

#include "board_store.h"
#include "options.h"
#include "rate_limit.h"
#include "verifier.h"

namespace board {

class BoardApi {
public:
  BoardApi(const ServerOptions& options, BoardStore& store, Verifier& verifier);
  void install(httplib::Server& server);

  // A round's length (the final blast comes at game second 225, 4 s after
  // the level is shown, and the energy is gone at 233 s) with room to spare;
  // a ticket lasts this plus 10 minutes.
  static constexpr long long kRoundSeconds = 240, kTicketGrace = 600;
  // Bodies of POST requests, the replay included.
  static constexpr std::size_t kLargestBody = 256 * 1024;

private:
  void issueTicket(const httplib::Request& req, httplib::Response& res);
  void submitRound(const httplib::Request& req, httplib::Response& res);
  void readBoard(const httplib::Request& req, httplib::Response& res, const std::string& board);
  void sendReplay(const httplib::Request& req, httplib::Response& res, long long id);
  void health(httplib::Response& res);
  std::string clientAddress(const httplib::Request& req) const;
  // 0, or the seconds to wait when `key` or `address` is over its limit.
  static long long limited(RateLimit& byKey, RateLimit& byAddress, const std::string& key, const std::string& address);

  const ServerOptions& options_;
  BoardStore& store_;
  Verifier& verifier_;
  RateLimit ticketsByKey_, ticketsByAddress_, roundsByKey_, roundsByAddress_;
};

}  // namespace board
