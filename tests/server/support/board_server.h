// A board server for one test, on SQLite or on PostgreSQL.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "client.h"
#include "processes.h"
#include "rounds.h"

namespace servertest {

// The server's database for `backend` ("sqlite" or "postgresql"): a file in
// `dir`, or a new database on the tests' PostgreSQL. Empty when there is no
// PostgreSQL (the test then fails, saying why).
std::string newDatabase(const std::string& backend, const std::filesystem::path& dir);

// Options that lift the per-minute limits, for tests that send many rounds.
inline const std::vector<std::string> kNoLimits = {"--submissions-per-minute", "0", "--tickets-per-minute", "0"};

struct BoardServer {
  BoardServer(const std::string& database, const std::filesystem::path& log, std::vector<std::string> args = kNoLimits)
      : process(
            [&] {
              args.insert(args.end(), {"--db", database});
              return args;
            }(),
            log.string()),
        client(process.port()) {}
  ServerProcess process;
  BoardClient client;
};

// Player keys: 32 hex digits each.
std::string playerKey(int n);

// Another player (key 7) takes `name` on the board with a won round of the
// good player's; the round is recorded in `dir`. False when the board refused it.
bool anotherPlayerHolds(BoardServer& server, const std::filesystem::path& dir, const std::string& name);

}  // namespace servertest
