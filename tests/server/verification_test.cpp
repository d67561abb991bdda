// A replay that hangs, crashes or outgrows its verifier costs one 422: the
// server goes on serving, and a stop lets the verifications in hand finish.
#include <gtest/gtest.h>

#include <future>

#include "board_server.h"

namespace servertest {
namespace {

// Two workers matter to the tests that hang one verification: the other worker is still there for
// the next player's round.
std::vector<std::string> standIn(std::vector<std::string> more = {}) {
  std::vector<std::string> args = kNoLimits;
  args.insert(args.end(), {"--verifier", TG_STAND_IN_VERIFIER, "--verify-wall-seconds", "3", "--verify-cpu-seconds",
                           "2", "--workers", "2"});
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

Reply submitMadeUp(BoardClient& c, int player, const std::string& size) {
  const json t = c.ticket(playerKey(player));
  return c.submit(playerKey(player), "P" + std::to_string(player), t["ticket"], madeUpReplay(t["wallclock"], size));
}

TEST(Verification, AVerifierThatFailsAnswers422AndTheServerGoesOn) {
  TempFolder dir;
  BoardServer server((dir.path() / "boards.db").string(), dir.path() / "server.log", standIn());
  struct Case {
    const char* size;
    const char* what;
    const char* reason;
    const char* orReason;  // a spinning verifier on a loaded machine may reach the wall-clock limit first
  };
  const std::vector<Case> cases = {
      {"1111 111", "hangs", "took longer than 3 s", nullptr},
      {"2222 222", "crashes", "crashed (signal 6)", nullptr},
      {"3333 333", "spins", "ran out of processor time", "took longer than 3 s"},
      {"5555 555", "prints nonsense", "ended with status 0", nullptr},
  };
  // Each submission gets its own player: 1 to 4 for the failing cases, 5 for the good round after
  // them.
  int player = 1;
  for (const Case& c : cases) {
    const Reply r = submitMadeUp(server.client, player++, c.size);
    EXPECT_EQ(r.status, 422) << c.what << ": " << r.text;
    const std::string reason = r.body.value("reason", "");
    // Only the spinning case has a second accepted reason; for the others orReason is null and
    // must not reach find.
    const bool said =
        reason.find(c.reason) != std::string::npos || (c.orReason && reason.find(c.orReason) != std::string::npos);
    EXPECT_TRUE(said) << c.what << ": " << r.text;
  }
  EXPECT_TRUE(server.process.running());
  // A total of 0 shows that none of the four refused rounds left an entry.
  EXPECT_EQ(server.client.get("/api/v1/boards/easy").body["total"], 0);
  const Reply fine = submitMadeUp(server.client, player++, "6666 666");
  EXPECT_EQ(fine.status, 201) << fine.text;
}

TEST(Verification, AHangingVerificationBlocksNoOtherRequest) {
  TempFolder dir;
  BoardServer server((dir.path() / "boards.db").string(), dir.path() / "server.log", standIn());
  // The thread makes its own client because the main thread uses server.client at the same time.
  auto hanging = std::async(std::launch::async, [&] {
    BoardClient own(server.process.port());
    return submitMadeUp(own, 1, "1111 111");
  });
  // Gives the submission time to reach the verifier, yet stays far inside the 3 s limit, so the
  // requests below fall within the hang.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // While it hangs: a board read, a ticket, and another player's verification.
  EXPECT_EQ(server.client.get("/api/v1/boards/easy").status, 200);
  EXPECT_EQ(server.client.post("/api/v1/tickets", {{"player", playerKey(2)}}).status, 200);
  EXPECT_EQ(submitMadeUp(server.client, 3, "6666 666").status, 201);
  // A wait of zero only polls: timeout means that the first submission is still unanswered after
  // the other requests are done.
  EXPECT_EQ(hanging.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
      << "the hanging verification answered before the others";
  EXPECT_EQ(hanging.get().status, 422);
}

TEST(Verification, TheMemoryLimitHolds) {
#ifdef TG_SANITIZED
  // GTEST_SKIP returns from the test, so the rest is compiled but not run in a sanitized build.
  GTEST_SKIP() << "the sanitizers' shadow memory needs more address space than any limit leaves";
#endif
  TempFolder dir;
  BoardServer server((dir.path() / "boards.db").string(), dir.path() / "server.log",
                     standIn({"--verify-memory-mb", "256"}));
  const Reply r = submitMadeUp(server.client, 1, "4444 444");
  EXPECT_EQ(r.status, 422) << r.text;
  EXPECT_NE(r.body.value("reason", "").find("ended with status 3"), std::string::npos) << r.text;
}

TEST(Verification, SigtermFinishesTheVerificationInHandThenExits0) {
  TempFolder dir;
  BoardServer server((dir.path() / "boards.db").string(), dir.path() / "server.log", standIn());
  auto slow = std::async(std::launch::async, [&] {
    BoardClient own(server.process.port());
    return submitMadeUp(own, 1, "7777 777");
  });
  // The round has to be in verification before the signal is sent, or the test would not cover
  // work in hand.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(server.process.stop(), 0);
  // stop() has already returned the exit status here, so the reply collected now was sent before
  // the server ended.
  const Reply r = slow.get();
  EXPECT_EQ(r.status, 201) << r.text;
}

}  // namespace
}  // namespace servertest
