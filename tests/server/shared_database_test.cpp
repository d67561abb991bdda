// Several servers on one PostgreSQL database serve one board.
#include <gtest/gtest.h>

#include <future>

#include "board_server.h"
#include "postgres_cluster.h"

namespace servertest {
namespace {

std::vector<std::string> passing() {
  std::vector<std::string> args = kNoLimits;
  args.insert(args.end(), {"--verifier", TG_STAND_IN_VERIFIER, "--workers", "4"});
  return args;
}

TEST(SharedDatabase, TwoServersOnOnePostgresKeepOneBoard) {
  ASSERT_TRUE(postgres().started()) << postgres().why();
  TempFolder dir;
  const std::string database = postgres().newDatabase();
  // Both start on the empty database at once: its tables are made once.
  auto startOne = [&](const char* name) {
    return std::make_unique<BoardServer>(database, dir.path() / name, passing());
  };
  auto first = std::async(std::launch::async, startOne, "a.log");
  auto second = std::async(std::launch::async, startOne, "b.log");
  const auto a = first.get(), b = second.get();

  // A ticket from one, its round to the other, the board read from the first.
  const json t = a->client.ticket(playerKey(1));
  const Reply in = b->client.submit(playerKey(1), "Ann", t["ticket"], madeUpReplay(t["wallclock"], "6666 666"));
  ASSERT_EQ(in.status, 201) << in.text;
  const Reply board = a->client.get("/api/v1/boards/easy");
  ASSERT_EQ(board.body["entries"].size(), 1u) << board.text;
  EXPECT_EQ(board.body["entries"][0]["id"], in.body["id"]);

  // The same round sent to both at once, twenty times: one of each pair is
  // accepted; the other finds its ticket used or its file known.
  for (int i = 0; i < 20; ++i) {
    const std::string key = playerKey(10 + i);
    const json ticket = a->client.ticket(key);
    // Each round's own file: two tickets may draw the same wall clock.
    const std::string replay = madeUpReplay(ticket["wallclock"], "6666 666", "level1", 5 + i);
    auto send = [&](BoardServer& s) {
      BoardClient own(s.process.port());
      return own.submit(key, "R" + std::to_string(i), ticket["ticket"], replay);
    };
    auto x = std::async(std::launch::async, send, std::ref(*a));
    auto y = std::async(std::launch::async, send, std::ref(*b));
    const Reply rx = x.get(), ry = y.get();
    EXPECT_EQ((rx.status == 201) + (ry.status == 201), 1) << rx.text << " / " << ry.text;
    for (const Reply& r : {rx, ry}) EXPECT_TRUE(r.status == 201 || r.status == 409 || r.status == 422) << r.text;
  }
  // One alias claimed by two players at once through the two servers.
  std::vector<std::future<Reply>> claims;
  for (int p = 0; p < 2; ++p) {
    const std::string key = playerKey(100 + p);
    const json ticket = (p ? b : a)->client.ticket(key);
    claims.push_back(std::async(std::launch::async, [&, key, ticket, p] {
      BoardClient own((p ? b : a)->process.port());
      return own.submit(key, "Same", ticket["ticket"], madeUpReplay(ticket["wallclock"], "6666 666", "level1", 30 + p));
    }));
  }
  const Reply c0 = claims[0].get(), c1 = claims[1].get();
  EXPECT_EQ((c0.status == 201) + (c1.status == 201), 1) << c0.text << " / " << c1.text;
  EXPECT_EQ((c0.status == 409) + (c1.status == 409), 1) << c0.text << " / " << c1.text;

  const Reply fromA = a->client.get("/api/v1/boards/easy?limit=100");
  const Reply fromB = b->client.get("/api/v1/boards/easy?limit=100");
  EXPECT_EQ(fromA.body["total"], 22);
  EXPECT_EQ(fromA.body["entries"], fromB.body["entries"]);
}

}  // namespace
}  // namespace servertest
