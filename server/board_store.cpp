/*
 * Answers each board query over SQL on a connection borrowed from the pool for the length of one
 * call. Helpers such as rankOf take that connection as an argument, so one request never needs a
 * second while it holds the first. Reads are single statements or short sequences, while the
 * writes to tickets and rounds go through inTransaction. The listings and the ranks all rely on
 * one order, seconds and then id, so a change to it has to be made in each query.
 */
#include "board_store.h"

#include "schema.h"

namespace board {

namespace {

// Connections to the database at most, per server process.
constexpr int kConnections = 32;
// Tickets are forgotten a day after they expire.
constexpr long long kTicketKeptAfterExpiry = 86400;

// Result fields arrive as optional text. A NULL becomes 0, while text that doesn't start with a
// number makes stoll throw.
long long number(const std::optional<std::string>& field) { return field ? std::stoll(*field) : 0; }

// Expects the columns id, alias, seconds, accepted in that order, already sorted. Ranks simply
// count up from firstRank, so equal times still get different ranks.
std::vector<Entry> entries(const SqlResult& r, long long firstRank) {
  std::vector<Entry> out;
  for (const SqlRow& row : r.rows) {
    out.push_back({.rank = firstRank++,
                   .id = number(row[0]),
                   .seconds = number(row[2]),
                   .accepted = number(row[3]),
                   .alias = row[1].value_or("")});
  }
  return out;
}

}  // namespace

// The schema is brought up to date before the object exists, so no other method can run against
// old tables. If migrate throws, construction fails with it.
BoardStore::BoardStore(const std::string& database) : pool_(database, kConnections) {
  pool_.with([](Connection& db) { migrate(db); });
}

// Each new ticket also sweeps out the old ones, measured from its own issue time. Issued at
// 1000000, it removes those that expired before 913600.
void BoardStore::addTicket(const Ticket& t) {
  pool_.with([&](Connection& db) {
    inTransaction(db, [&] {
      db.run("DELETE FROM tickets WHERE expires < $1", {t.issued - kTicketKeptAfterExpiry});
      db.run("INSERT INTO tickets (ticket, player, wallclock, issued, expires) VALUES ($1, $2, $3, $4, $5)",
             {t.id, t.player, t.wallclock, t.issued, t.expires});
    });
  });
}

// Used and expired tickets are returned as well, so the caller has to look at both fields. The
// answer is only a snapshot: accept claims the ticket again for itself.
std::optional<Ticket> BoardStore::ticket(const std::string& id) {
  return pool_.with([&](Connection& db) -> std::optional<Ticket> {
    const SqlResult r = db.run("SELECT player, wallclock, issued, expires, used FROM tickets WHERE ticket = $1", {id});
    if (r.rows.empty()) return std::nullopt;
    const SqlRow& row = r.rows[0];
    return Ticket{.id = id,
                  .player = row[0].value_or(""),
                  .wallclock = number(row[1]),
                  .issued = number(row[2]),
                  .expires = number(row[3]),
                  .used = number(row[4]) != 0};
  });
}

// Lets a caller turn a repeat away early. The conflict clause on replay_hash in accept is what
// finally decides.
bool BoardStore::replayKnown(const std::string& hash) {
  return pool_.with(
      [&](Connection& db) { return !db.run("SELECT 1 FROM rounds WHERE replay_hash = $1", {hash}).rows.empty(); });
}

std::optional<std::string> BoardStore::aliasOwner(const std::string& alias) {
  return pool_.with([&](Connection& db) -> std::optional<std::string> {
    const SqlResult r = db.run("SELECT player FROM aliases WHERE alias = $1", {alias});
    if (r.rows.empty()) return std::nullopt;
    return r.rows[0][0];
  });
}

std::variant<Accepted, Conflict> BoardStore::accept(const NewRound& round) {
  // Thrown rather than returned, because inTransaction commits whatever its work returns and rolls
  // back only on an exception.
  struct Lost {
    Conflict why;
  };
  return pool_.with([&](Connection& db) -> std::variant<Accepted, Conflict> {
    try {
      return inTransaction(db, [&] {
        // Each check below is also the claim, so two servers racing for one
        // ticket, file or alias cannot both win it.
        if (db.run("UPDATE tickets SET used = 1 WHERE ticket = $1 AND used = 0", {round.ticket}).changed != 1) {
          throw Lost{Conflict::TicketUsed};
        }
        // Does nothing when the alias already exists, whoever holds it. The SELECT that follows
        // then tells a player's own alias from someone else's.
        db.run("INSERT INTO aliases (alias, player) VALUES ($1, $2) ON CONFLICT (alias) DO NOTHING",
               {round.alias, round.player});
        const SqlResult owner = db.run("SELECT player FROM aliases WHERE alias = $1", {round.alias});
        if (owner.rows.empty() || owner.rows[0][0] != round.player) {
          throw Lost{Conflict::AliasTaken};
        }
        const SqlResult inserted = db.run(
            "INSERT INTO rounds (board, seconds, alias, player, accepted, replay_hash, ticket) "
            "VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (replay_hash) DO NOTHING RETURNING id",
            {round.board, round.seconds, round.alias, round.player, round.accepted, round.replayHash, round.ticket});
        // No row comes back when the replay hash was already there. The throw also undoes the
        // ticket's use and a newly claimed alias.
        if (inserted.rows.empty()) {
          throw Lost{Conflict::DuplicateReplay};
        }
        // The replay is stored under the id the database has just given the round, so this has to
        // follow the insert. The board's counter moves in the same transaction and so keeps step
        // with the rounds.
        const long long id = number(inserted.rows[0][0]);
        db.run("INSERT INTO replays (round, text) VALUES ($1, $2)", {id, round.replay});
        db.run("UPDATE board_sizes SET entries = entries + 1 WHERE board = $1", {round.board});
        return Accepted{.id = id, .rank = rankOf(db, round.board, round.seconds, id)};
      });
    } catch (const Lost& lost) {
      // Caught inside the pool's work, so a lost race ends as a normal return and the connection
      // goes back for reuse. Other exceptions pass on, and the pool drops the connection.
      return lost.why;
    }
  });
}

// Counts the rounds strictly ahead and adds one, so a round never counts itself. With (200, 5),
// (200, 9) and (210, 2) on a board, the round with id 9 has one ahead of it and ranks 2.
long long BoardStore::rankOf(Connection& db, const std::string& board, long long seconds, long long id) {
  const SqlResult r =
      db.run("SELECT COUNT(*) FROM rounds WHERE board = $1 AND (seconds, id) < ($2, $3)", {board, seconds, id});
  return number(r.rows[0][0]) + 1;
}

std::vector<Entry> BoardStore::page(const std::string& board, long long limit, long long offset) {
  return pool_.with([&](Connection& db) {
    return entries(db.run("SELECT id, alias, seconds, accepted FROM rounds WHERE board = $1 "
                          "ORDER BY seconds, id LIMIT $2 OFFSET $3",
                          {board, limit, offset}),
                   offset + 1);
  });
}

std::optional<std::vector<Entry>> BoardStore::around(const std::string& board, const std::string& player,
                                                     long long limit) {
  return pool_.with([&](Connection& db) -> std::optional<std::vector<Entry>> {
    const SqlResult best =
        db.run("SELECT id, seconds FROM rounds WHERE player = $1 AND board = $2 ORDER BY seconds, id LIMIT 1",
               {player, board});
    if (best.rows.empty()) return std::nullopt;
    const long long rank = rankOf(db, board, number(best.rows[0][1]), number(best.rows[0][0]));
    // Puts the player's best round near the middle of the page. Rank 23 with limit 10 gives offset
    // 17, so ranks 18 to 27; rank 3 would give -3 and starts at 0 instead.
    const long long offset = std::max(0LL, rank - 1 - limit / 2);
    return entries(db.run("SELECT id, alias, seconds, accepted FROM rounds WHERE board = $1 "
                          "ORDER BY seconds, id LIMIT $2 OFFSET $3",
                          {board, limit, offset}),
                   offset + 1);
  });
}

// Reads the counter that accept keeps instead of counting rounds. A board without a row there has
// size 0.
long long BoardStore::size(const std::string& board) {
  return pool_.with([&](Connection& db) {
    const SqlResult r = db.run("SELECT entries FROM board_sizes WHERE board = $1", {board});
    return r.rows.empty() ? 0 : number(r.rows[0][0]);
  });
}

std::optional<std::string> BoardStore::replay(long long id) {
  return pool_.with([&](Connection& db) -> std::optional<std::string> {
    const SqlResult r = db.run("SELECT text FROM replays WHERE round = $1", {id});
    if (r.rows.empty()) return std::nullopt;
    return r.rows[0][0];
  });
}

void BoardStore::ping() {
  pool_.with([](Connection& db) { db.run("SELECT 1"); });
}

}  // namespace board
