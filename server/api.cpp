/*
 * Answers the board's HTTP requests in JSON, apart from replays, which go out as plain text. A
 * round takes two calls: issueTicket stores a ticket that binds a player's key hash to a wall
 * clock, and submitRound takes a replay recorded under that clock. A submission passes the checks
 * on its form, its ticket and its name, then the verifier, and last store_.accept, which has the
 * final word on conflicts. The handlers share the store, the verifier and the rate limits, and
 * report a refusal as a status with a "reason".
 */
#include "api.h"

#include <ctime>
#include <nlohmann/json.hpp>

#include "engine/replay.h"
#include "players.h"

namespace board {

namespace {

using nlohmann::json;

constexpr long long kLongestPage = 100, kDefaultPage = 10, kDeepestOffset = 100000000;
// The ticket's wall clock is a second chosen at random from the day before
// it is issued, so that nobody can wait for a second whose spawns they have
// tried offline.
constexpr long long kWallclockSpread = 86400;

long long unixNow() { return static_cast<long long>(std::time(nullptr)); }

void answer(httplib::Response& res, int status, const json& body) {
  // By default dump throws on bytes that are not UTF-8; the replace handler puts a substitute
  // character there, so the answer still goes out.
  res.status = status;
  // A reason may quote a line of the replay, whatever bytes it holds.
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void refuse(httplib::Response& res, int status, const std::string& reason) {
  answer(res, status, {{"reason", reason}});
}

std::string isoDate(long long unixSeconds) {
  const std::time_t t = unixSeconds;
  std::tm utc{};
  // gmtime_r writes to the caller's struct; gmtime would share one static buffer between requests
  // served at the same time.
  gmtime_r(&t, &utc);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return buf;
}

// The request's JSON object, or nothing when it is not one.
std::optional<json> readObject(const httplib::Request& req) {
  // The false turns exceptions off: a syntax error comes back as a discarded value, which the next
  // line tests.
  json body = json::parse(req.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) return std::nullopt;
  return body;
}

// A field of another type counts as absent, so callers need one test for both; the number 12 is
// not turned into "12".
std::optional<std::string> text(const json& body, const char* field) {
  const auto it = body.find(field);
  if (it == body.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// An absent parameter gives the fallback, which is not held against the range. One that is present
// but malformed or out of range gives nothing, and the caller answers 400.
std::optional<long long> numberParam(const httplib::Request& req, const char* name, long long fallback, long long low,
                                     long long high) {
  if (!req.has_param(name)) return fallback;
  const std::string v = req.get_param_value(name);
  // Digits alone rule out signs and spaces, and ten of them reach at most 9999999999, so stoll
  // below cannot throw. Eleven digits are refused even when they are leading zeros.
  if (v.empty() || v.size() > 10 || v.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const long long n = std::stoll(v);
  if (n < low || n > high) return std::nullopt;
  return n;
}

// The names returned must match the ones in the boards route, or accepted rounds could not be read
// back. A level without a board gives null.
const char* boardOfLevel(const std::string& level) {
  if (level == "level1") return "easy";
  if (level == "level2") return "hard";
  return nullptr;
}

json entriesJson(const std::vector<Entry>& entries) {
  // Made an array at once, so that no entries gives [] and not null.
  json out = json::array();
  for (const Entry& e : entries) {
    out.push_back(
        {{"rank", e.rank}, {"alias", e.alias}, {"seconds", e.seconds}, {"date", isoDate(e.accepted)}, {"id", e.id}});
  }
  return out;
}

}  // namespace

// Four separate counts: asking for tickets does not use up the allowance for rounds, and a key and
// an address each have the full rate.
BoardApi::BoardApi(const ServerOptions& options, BoardStore& store, Verifier& verifier)
    : options_(options),
      store_(store),
      verifier_(verifier),
      ticketsByKey_(options.ticketsPerMinute),
      ticketsByAddress_(options.ticketsPerMinute),
      roundsByKey_(options.submissionsPerMinute),
      roundsByAddress_(options.submissionsPerMinute) {}

void BoardApi::install(httplib::Server& server) {
  server.set_payload_max_length(kLargestBody);
  server.Post("/api/v1/tickets",
              [this](const httplib::Request& req, httplib::Response& res) { issueTicket(req, res); });
  server.Post("/api/v1/rounds", [this](const httplib::Request& req, httplib::Response& res) { submitRound(req, res); });
  server.Get("/api/v1/boards/(easy|hard)",
             [this](const httplib::Request& req, httplib::Response& res) { readBoard(req, res, req.matches[1]); });
  // Eighteen digits always fit a long long, so stoll cannot overflow. A longer number does not
  // match the route and ends as a 404.
  server.Get(R"(/api/v1/rounds/(\d{1,18})/replay)", [this](const httplib::Request& req, httplib::Response& res) {
    sendReplay(req, res, std::stoll(req.matches[1]));
  });
  server.Get("/healthz", [this](const httplib::Request&, httplib::Response& res) { health(res); });
  server.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
    // httplib also runs this handler for errors that a route has set itself; a body already there
    // is that route's own reason and must stay.
    if (!res.body.empty()) return;
    if (res.status == 413 && req.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded")) {
      // cpp-httplib takes at most 8 KB of a form: curl's -d sends one unless told otherwise.
      refuse(res, 413, "send the body as application/json; a form body is taken up to 8 KB only");
    } else if (res.status == 413) {
      refuse(res, 413, "the request is larger than 256 KB");
    } else if (res.status == 404) {
      refuse(res, 404, "no such thing here");
    } else {
      refuse(res, res.status, "the request cannot be served");
    }
  });
  // The handlers let the store's exceptions rise to this point; only health catches its own.
  server.set_exception_handler([](const httplib::Request&, httplib::Response& res, const std::exception_ptr&) {
    refuse(res, 503, "the board's database cannot be reached; try again later");
  });
}

// The header counts only when the request comes from the configured proxy; with no proxy
// configured, the peer's own address is used. From "A, B" it takes B. A last item that is blank
// falls back to the peer's address.
std::string BoardApi::clientAddress(const httplib::Request& req) const {
  if (!options_.trustedProxy.empty() && req.remote_addr == options_.trustedProxy && req.has_header("X-Forwarded-For")) {
    // The proxy appends the address it saw; anything before it the client wrote.
    std::string forwarded = req.get_header_value("X-Forwarded-For");
    const auto comma = forwarded.rfind(',');
    if (comma != std::string::npos) forwarded = forwarded.substr(comma + 1);
    const auto first = forwarded.find_first_not_of(' ');
    if (first != std::string::npos) return forwarded.substr(first, forwarded.find_last_not_of(' ') - first + 1);
  }
  return req.remote_addr;
}

long long BoardApi::limited(RateLimit& byKey, RateLimit& byAddress, const std::string& key,
                            const std::string& address) {
  // Both limits are asked on each request, whichever of them refuses, and the longer wait wins: 3
  // s and 12 s give 12. Zero means go ahead, which is why callers test the result as a condition.
  return std::max(byKey.take(key), byAddress.take(address));
}

void BoardApi::issueTicket(const httplib::Request& req, httplib::Response& res) {
  const auto body = readObject(req);
  const auto key = body ? text(*body, "player") : std::nullopt;
  if (!key || !isPlayerKey(*key)) return refuse(res, 400, "the body must be {\"player\": KEY}, KEY 32 hex digits");
  // From here on the player is known by this hash; the key itself goes neither to the limits nor
  // to the store.
  const std::string player = keyHash(*key);
  if (const long long wait = limited(ticketsByKey_, ticketsByAddress_, player, clientAddress(req))) {
    res.set_header("Retry-After", std::to_string(wait));
    return refuse(res, 429, "too many tickets; try again in " + std::to_string(wait) + " s");
  }
  // Read once, so that the wall clock, issue and expiry are all counted from the same second.
  const long long now = unixNow();
  const Ticket t{.id = randomHex(16),
                 .player = player,
                 .wallclock = now - randomBelow(kWallclockSpread),
                 .issued = now,
                 .expires = now + kRoundSeconds + kTicketGrace};
  store_.addTicket(t);
  answer(res, 200, {{"ticket", t.id}, {"wallclock", t.wallclock}, {"expires", t.expires}});
}

// The order of checks matters: what can be told from the request comes first, then what needs the
// store, then the verifier. The first failure answers and ends the call, and nothing is written
// before accept.
void BoardApi::submitRound(const httplib::Request& req, httplib::Response& res) {
  const auto body = readObject(req);
  if (!body) return refuse(res, 400, "the body is not a JSON object");
  const auto key = text(*body, "player");
  const auto name = text(*body, "name");
  const auto ticketId = text(*body, "ticket");
  const auto replayText = text(*body, "replay");
  if (!key || !name || !ticketId || !replayText) {
    return refuse(res, 400, "the body must hold the texts player, name, ticket and replay");
  }
  if (!isPlayerKey(*key)) return refuse(res, 400, "the player key must be 32 hex digits");
  // The cleaned name, not the one sent, is what is looked up, stored and quoted from here on.
  const auto alias = cleanAlias(*name);
  if (!alias) return refuse(res, 400, "the name must be 1 to 16 letters, digits, spaces or -_.");
  const std::string player = keyHash(*key);
  if (const long long wait = limited(roundsByKey_, roundsByAddress_, player, clientAddress(req))) {
    res.set_header("Retry-After", std::to_string(wait));
    return refuse(res, 429, "too many rounds; try again in " + std::to_string(wait) + " s");
  }

  eng::Replay replay;
  std::string why;
  if (!eng::parseReplay(*replayText, replay, why)) return refuse(res, 400, "not a whole replay (" + why + ")");
  // Taken over the exact text sent, so it recognises the same bytes again, not the same round
  // written differently.
  const std::string hash = sha256Hex(*replayText);
  if (store_.replayKnown(hash)) return refuse(res, 409, "this replay is on the board already");
  if (replay.version != eng::kGameVersion) {
    return refuse(res, 422,
                  "recorded by version " + replay.version + "; this board takes version " + eng::kGameVersion);
  }
  const char* boardName = boardOfLevel(replay.level);
  if (!boardName) return refuse(res, 422, "not a round of a level with a board: " + replay.level);
  // This is only what the replay says of itself; the verifier's own result is tested again below.
  if (replay.outcome.result != "won") {
    return refuse(res, 422, "not a win: the recorded round was " + replay.outcome.result);
  }

  const auto ticket = store_.ticket(*ticketId);
  if (!ticket) return refuse(res, 422, "unknown ticket");
  if (ticket->player != player) return refuse(res, 422, "the ticket is not this player's");
  if (ticket->used) return refuse(res, 422, "the ticket is used");
  // The second of expiry itself is still in time.
  if (unixNow() > ticket->expires) return refuse(res, 422, "the ticket has expired");
  // Ties the recording to this ticket: a round recorded under another wall clock cannot use it.
  if (replay.wallclockBase != ticket->wallclock) return refuse(res, 422, "the wallclock is not the ticket's");
  // A name without an owner passes, and so does the player's own from an earlier round.
  if (const auto owner = store_.aliasOwner(*alias); owner && *owner != player) {
    return refuse(res, 409, "the name " + *alias + " belongs to another player");
  }

  // Run after the checks above, so a replay that they refuse never reaches the verifier.
  const Verdict v = verifier_.verify(*replayText);
  switch (v.kind) {
    case Verdict::Kind::Failed:
      return refuse(res, 422, "the replay could not be verified: " + v.detail);
    case Verdict::Kind::Refused:
      return refuse(res, 422, "the game refused the replay: " + v.detail);
    case Verdict::Kind::DoesNotMatch:
      return refuse(res, 422, "the outcome does not match: " + v.detail);
    case Verdict::Kind::Matches:
      break;
  }
  if (v.result != "won") return refuse(res, 422, "not a win: " + v.detail);

  const auto accepted = store_.accept({.board = boardName,
                                       .seconds = v.seconds,
                                       .alias = *alias,
                                       .player = player,
                                       .replayHash = hash,
                                       .replay = *replayText,
                                       .ticket = *ticketId,
                                       .accepted = unixNow()});
  // Another request may have used the ticket, taken the name or stored the same replay since the
  // checks above, so accept reports these again, and they get the same statuses as before. Each
  // case returns, which leaves only an Accepted for the std::get below.
  if (const auto* conflict = std::get_if<Conflict>(&accepted)) {
    switch (*conflict) {
      case Conflict::TicketUsed:
        return refuse(res, 422, "the ticket is used");
      case Conflict::DuplicateReplay:
        return refuse(res, 409, "this replay is on the board already");
      case Conflict::AliasTaken:
        return refuse(res, 409, "the name " + *alias + " belongs to another player");
    }
  }
  const Accepted& a = std::get<Accepted>(accepted);
  answer(res, 201, {{"id", a.id}, {"board", boardName}, {"seconds", v.seconds}, {"rank", a.rank}});
}

// `board` comes from the route's pattern, so it is "easy" or "hard" by the time it reaches the
// store.
void BoardApi::readBoard(const httplib::Request& req, httplib::Response& res, const std::string& board) {
  const auto limit = numberParam(req, "limit", kDefaultPage, 1, kLongestPage);
  const auto offset = numberParam(req, "offset", 0, 0, kDeepestOffset);
  if (!limit || !offset) {
    return refuse(res, 400, "limit is 1 to " + std::to_string(kLongestPage) + ", offset 0 or more");
  }
  json out = {{"board", board}, {"total", store_.size(board)}};
  if (req.has_param("around")) {
    // A player by key or by alias: an alias is never 32 characters long.
    const std::string around = req.get_param_value("around");
    std::optional<std::string> player;
    if (isPlayerKey(around)) {
      player = keyHash(around);
    } else if (const auto alias = cleanAlias(around)) {
      player = store_.aliasOwner(*alias);
    }
    // An unknown name leaves `player` empty and skips the store, so it gets the same 404 as a
    // player without a round on this board.
    const auto entries = player ? store_.around(board, *player, *limit) : std::nullopt;
    if (!entries) return refuse(res, 404, "that player has no round on the " + board + " board");
    out["entries"] = entriesJson(*entries);
  } else {
    out["entries"] = entriesJson(store_.page(board, *limit, *offset));
  }
  answer(res, 200, out);
}

void BoardApi::sendReplay(const httplib::Request&, httplib::Response& res, long long id) {
  const auto replay = store_.replay(id);
  if (!replay) return refuse(res, 404, "no round " + std::to_string(id));
  // The file name is built from the number alone, so nothing in it needs quoting.
  res.set_header("Content-Disposition", "attachment; filename=\"round-" + std::to_string(id) + ".replay\"");
  res.set_content(*replay, "text/plain; charset=utf-8");
}

void BoardApi::health(httplib::Response& res) {
  try {
    store_.ping();
    answer(res, 200, {{"status", "ok"}, {"version", eng::kGameVersion}});
  } catch (const DatabaseError& e) {
    refuse(res, 503, "the database does not answer");
  }
}

}  // namespace board
