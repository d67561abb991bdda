// What the world board keeps: tickets, aliases, the verified rounds and
// their replays, in SQLite or PostgreSQL.
#pragma once
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "connection_pool.h"

namespace board {

struct Ticket {
  std::string id;
  std::string player;  // the key's hash
  long long wallclock = 0, issued = 0, expires = 0;
  bool used = false;
};

struct Entry {
  long long rank = 0, id = 0, seconds = 0, accepted = 0;
  std::string alias;
};

struct NewRound {
  std::string board;  // "easy" or "hard"
  long long seconds = 0;
  std::string alias, player, replayHash, replay, ticket;
  long long accepted = 0;  // Unix seconds
};

struct Accepted {
  long long id = 0, rank = 0;
};
// Why a verified round could still not go in: another request got there
// first between the checks and the transaction.
enum class Conflict { TicketUsed, DuplicateReplay, AliasTaken };

class BoardStore {
public:
  // Opens the database and brings its schema up to date.
  explicit BoardStore(const std::string& database);

  void addTicket(const Ticket& ticket);
  std::optional<Ticket> ticket(const std::string& id);
  bool replayKnown(const std::string& hash);
  std::optional<std::string> aliasOwner(const std::string& alias);
  // The entry, its replay, its alias and its ticket's use: all or nothing.
  std::variant<Accepted, Conflict> accept(const NewRound& round);

  std::vector<Entry> page(const std::string& board, long long limit, long long offset);
  // The entries around a player's best round, if the player has one there.
  std::optional<std::vector<Entry>> around(const std::string& board, const std::string& player, long long limit);
  long long size(const std::string& board);
  std::optional<std::string> replay(long long id);
  void ping();

private:
  long long rankOf(Connection& db, const std::string& board, long long seconds, long long id);

  ConnectionPool pool_;
};

}  // namespace board
