/*
 * Chooses a test's database, makes player keys from small numbers and lets a second player claim a
 * name through the server's API.
 */
#include "board_server.h"

#include <cstdio>

#include "postgres_cluster.h"

namespace servertest {

std::string newDatabase(const std::string& backend, const std::filesystem::path& dir) {
  if (backend == "sqlite") return (dir / "boards.db").string();
  if (!postgres().started()) return "";
  return postgres().newDatabase();
}

std::string playerKey(int n) {
  char key[33];
  // 8 + 16 + 8 digits and the closing zero fill the 33 bytes; n = 1 gives 00000001, the fixed
  // middle, then 00000008.
  std::snprintf(key, sizeof key, "%08x0123456789abcdef%08x", n, n * 7 + 1);
  return key;
}

bool anotherPlayerHolds(BoardServer& server, const std::filesystem::path& dir, const std::string& name) {
  const nlohmann::json t = server.client.ticket(playerKey(7));
  return server.client.submit(playerKey(7), name, t["ticket"], recordGoodRound(dir, "level1", t["wallclock"])).status ==
         201;
}

}  // namespace servertest
