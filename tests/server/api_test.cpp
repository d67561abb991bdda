// The board's API over real HTTP, every case on SQLite and on PostgreSQL.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

#include "board_server.h"
#include "board_store.h"
#include "database.h"
#include "players.h"
#include "postgres_cluster.h"

namespace servertest {
namespace {

namespace fs = std::filesystem;

// Runs each test once per backend, the parameter being its name. The database outlives the server
// a test starts, so a test can stop or kill one server and start another on the same data.
class BoardApiTest : public testing::TestWithParam<std::string> {
protected:
  void SetUp() override {
    // An empty name means that the backend cannot be had; the fatal failure here keeps the test
    // body from running without a database.
    database_ = newDatabase(GetParam(), dir_.path());
    ASSERT_FALSE(database_.empty()) << "no PostgreSQL for the tests: " << postgresWhy();
  }
  static std::string postgresWhy();
  // Arguments given here replace kNoLimits and are not added to it, so a test with its own list
  // must name the rate options it needs.
  std::unique_ptr<BoardServer> start(std::vector<std::string> args = kNoLimits) {
    return std::make_unique<BoardServer>(database_, dir_.path() / "server.log", std::move(args));
  }
  std::string log() const { return readFile(dir_.path() / "server.log"); }

  TempFolder dir_;
  std::string database_;
};

std::string BoardApiTest::postgresWhy() { return postgres().why(); }

// Each forged copy of a won round, refused with its reason before anything
// is stored.
struct Forgery {
  const char* what;
  std::string replay;
  int status;
  // Looked for anywhere in the answer's reason, so a part of the sentence is enough.
  const char* reason;
};

// Takes the third word: "outcome won 165 8000 40" gives 165. With no outcome line the reads fail
// and 0 is returned.
long long outcomeSeconds(const std::string& replay) {
  std::istringstream in(lineOf(replay, "outcome "));
  std::string word, result;
  long long seconds = 0;
  in >> word >> result >> seconds;
  return seconds;
}

// Every input line 30 s later (and the end with them): the gunman stands idle
// through the first waves and his turns no longer keep step with the bomb
// carriers. (A small shift can be a round that wins at the same second with
// the same energy: that is a round like any other, and it is accepted.)
std::string inputShifted(const std::string& replay) {
  std::istringstream in(replay);
  std::string out;
  bool inInput = false;
  for (std::string line; std::getline(in, line);) {
    // Tested before the input branch, because the end line closes the input and counts in another
    // unit: 30 s is 900 there and 30000 in the input lines. So "end 6000" becomes "end 6900", and
    // an input at 1000 moves to 31000.
    if (line.starts_with("end ")) {
      line = "end " + std::to_string(std::stoll(line.substr(4)) + 900);
      inInput = false;
    } else if (inInput) {
      // An input line must have a space after its time; without one the second substr throws.
      const auto space = line.find(' ');
      line = std::to_string(std::stoll(line.substr(0, space)) + 30000) + line.substr(space);
    }
    // Set after the line is handled, so the start line itself goes out unchanged and the shift
    // begins with the line below it.
    inInput = inInput || line.starts_with("start ");
    out += line + "\n";
  }
  return out;
}

// A ticket of `key`'s and the good player's round on its wall clock, won: on
// a few wall clocks the spawns beat him, and another ticket is taken.
std::pair<json, std::string> wonRound(BoardClient& c, const std::string& key, const fs::path& dir,
                                      const std::string& level = "level1") {
  // The wall clock comes with the ticket and the replay must carry the same one, so a lost attempt
  // needs a new ticket and not just another recording.
  for (int attempt = 0; attempt < 8; ++attempt) {
    json ticket = c.ticket(key);
    std::string replay = recordGoodRound(dir, level, ticket["wallclock"]);
    if (!lineOf(replay, "outcome won ").empty()) return {ticket, replay};
  }
  ADD_FAILURE() << "the good player won on none of 8 wall clocks";
  // ADD_FAILURE does not stop the test: the caller gets a null ticket and an empty replay.
  return {};
}

// The order matters: the forgeries go in first, all on the one ticket that the true round uses
// afterwards. Its 201 thus also shows that a refusal does not use a ticket up.
TEST_P(BoardApiTest, AWonRoundGoesOnTheBoardOnceAndEveryForgeryIsRefused) {
  auto server = start();
  BoardClient& c = server->client;
  const std::string ann = playerKey(1), bob = playerKey(2);
  const auto [t, won] = wonRound(c, ann, dir_.path());
  ASSERT_TRUE(t.contains("ticket") && t.contains("wallclock") && t.contains("expires")) << t;
  const long long wallclock = t["wallclock"];
  const std::string ticket = t["ticket"];
  const long long seconds = outcomeSeconds(won);
  const std::string outcome = lineOf(won, "outcome ");

  // The edits lean on the layout of the outcome line. "outcome won " is 12 characters long, so a
  // search from 13 finds the space after the seconds: "outcome won 165 8000 40" becomes "outcome
  // won 145 8000 40". The second forgery keeps the seconds and the last number and puts 9000
  // between them.
  const std::vector<Forgery> forgeries = {
      {"a faster time claimed",
       withLine(won, "outcome ", "outcome won " + std::to_string(seconds - 20) + outcome.substr(outcome.find(' ', 13))),
       422, "the outcome does not match"},
      {"more diamonds claimed",
       withLine(won, "outcome ",
                "outcome won " + std::to_string(seconds) + " 9000 " + outcome.substr(outcome.rfind(' ') + 1)),
       422, "the outcome does not match"},
      {"an input shifted", inputShifted(won), 422, "the outcome does not match"},
      {"the wallclock changed", withLine(won, "wallclock ", "wallclock " + std::to_string(wallclock + 1)), 422,
       "the wallclock is not the ticket's"},
      {"another version", withLine(won, "version ", "version 0.9.0"), 422, "recorded by version 0.9.0"},
      {"a cut file", won.substr(0, won.size() / 2), 400, "not a whole replay"},
      {"garbage", "\x01\xff garbage \xc3\x28\n", 400, "not a whole replay"},
      {"a lost round", withLine(won, "outcome ", "outcome lost 100 900 0"), 422, "not a win"},
      {"a round of the tour", withLine(won, "level ", "level Tour"), 422, "not a round of a level with a board"},
  };
  for (const Forgery& f : forgeries) {
    const Reply r = c.submit(ann, "Ann", ticket, f.replay);
    EXPECT_EQ(r.status, f.status) << f.what << ": " << r.text;
    // An answer without a reason reads as an empty string and fails here with its text, instead of
    // throwing on the missing field.
    EXPECT_NE(r.body.value("reason", "").find(f.reason), std::string::npos) << f.what << ": " << r.text;
  }
  // The padding alone is 307200 bytes, over the limit of 262144 whatever the length of the round.
  const Reply huge = c.submit(ann, "Ann", ticket, won + std::string(300 * 1024, '#'));
  EXPECT_EQ(huge.status, 413) << huge.text;
  EXPECT_EQ(huge.body.value("reason", ""), "the request is larger than 256 KB");
  // A round sent as curl sends a form: the type is what is wrong.
  httplib::Client form("127.0.0.1", server->process.port());
  const auto asForm = form.Post("/api/v1/rounds", json{{"replay", won}}.dump(), "application/x-www-form-urlencoded");
  ASSERT_TRUE(asForm);
  // The status is the same as for the oversize round above, so the body has to name the right type
  // to tell a sender which of the two went wrong.
  EXPECT_EQ(asForm->status, 413);
  EXPECT_NE(asForm->body.find("application/json"), std::string::npos) << asForm->body;
  // The round and the ticket are both good here; just the sender differs from the one who took the
  // ticket.
  EXPECT_EQ(c.submit(bob, "Bob", ticket, won).body.value("reason", ""), "the ticket is not this player's");
  EXPECT_EQ(c.submit(ann, "Ann", "feedfeedfeedfeedfeedfeedfeedfeed", won).body.value("reason", ""), "unknown ticket");
  EXPECT_EQ(c.get("/api/v1/boards/easy").body["entries"].size(), 0u) << "a forgery went on the board";

  // The spaces around the name are dropped: the board entry below must read "Ann".
  const Reply accepted = c.submit(ann, "  Ann  ", ticket, won);
  ASSERT_EQ(accepted.status, 201) << accepted.text;
  EXPECT_EQ(accepted.body["board"], "easy");
  EXPECT_EQ(accepted.body["seconds"], seconds);
  EXPECT_EQ(accepted.body["rank"], 1);
  const long long id = accepted.body["id"];

  // The same bytes again are a conflict, 409. One more newline makes another file, which gets past
  // that check and is stopped by its used ticket, 422.
  const Reply again = c.submit(ann, "Ann", ticket, won);
  EXPECT_EQ(again.status, 409) << again.text;
  const Reply reused = c.submit(ann, "Ann", ticket, won + "\n");
  EXPECT_EQ(reused.status, 422) << reused.text;
  EXPECT_EQ(reused.body.value("reason", ""), "the ticket is used");

  const Reply board = c.get("/api/v1/boards/easy");
  ASSERT_EQ(board.status, 200) << board.text;
  EXPECT_EQ(board.body["total"], 1);
  ASSERT_EQ(board.body["entries"].size(), 1u);
  const json& entry = board.body["entries"][0];
  EXPECT_EQ(entry["rank"], 1);
  EXPECT_EQ(entry["alias"], "Ann");
  EXPECT_EQ(entry["seconds"], seconds);
  EXPECT_EQ(entry["id"], id);
  // 20 characters is the length of a date written like 2026-01-01T12:00:00Z; the value itself is
  // not checked.
  EXPECT_EQ(entry["date"].get<std::string>().size(), 20u) << entry;
  EXPECT_EQ(c.get("/api/v1/boards/hard").body["entries"].size(), 0u);
  const Reply file = c.get("/api/v1/rounds/" + std::to_string(id) + "/replay");
  EXPECT_EQ(file.status, 200);
  // The stored file must come back byte for byte, since a player can replay it and a changed byte
  // could change the outcome.
  EXPECT_EQ(file.text, won);
  EXPECT_EQ(c.get("/api/v1/rounds/" + std::to_string(id + 1) + "/replay").status, 404);

  // Bob's own round under Ann's alias: the alias is Ann's key's.
  const auto [bobs, bobRound] = wonRound(c, bob, dir_.path());
  const Reply taken = c.submit(bob, "Ann", bobs["ticket"], bobRound);
  EXPECT_EQ(taken.status, 409) << taken.text;
  EXPECT_NE(taken.body.value("reason", "").find("belongs to another player"), std::string::npos) << taken.text;
  // Checked last, when the log has seen Ann's key in refused, accepted and repeated requests.
  EXPECT_EQ(log().find(ann), std::string::npos) << "a player key is in the log";
}

// Declared ahead for the hard board's test; the body stands below, beside the ranking test that
// uses it most.
std::vector<std::string> aliases(const json& board);

TEST_P(BoardApiTest, AWonHardRoundGoesOnTheHardBoard) {
  auto server = start();
  BoardClient& c = server->client;
  const auto [ticket, won] = wonRound(c, playerKey(5), dir_.path(), "level2");
  const Reply r = c.submit(playerKey(5), "Eve", ticket["ticket"], won);
  ASSERT_EQ(r.status, 201) << r.text;
  EXPECT_EQ(r.body["board"], "hard");
  EXPECT_EQ(r.body["seconds"], outcomeSeconds(won));
  EXPECT_EQ(aliases(c.get("/api/v1/boards/hard").body), (std::vector<std::string>{"1Eve"}));
  EXPECT_EQ(c.get("/api/v1/boards/easy").body["total"], 0);
}

// Entries put in through the store, as many verified rounds would.
void seed(const std::string& database, const std::vector<std::tuple<std::string, std::string, long long>>& rounds) {
  board::BoardStore store(database);
  int n = 0;
  for (const auto& [player, alias, seconds] : rounds) {
    // The counter gives each round a ticket, hash and replay of its own. It also sets the accepted
    // time, so the order of the list is the order of acceptance, which decides between equal
    // times.
    const std::string ticket = "t" + std::to_string(++n);
    store.addTicket({.id = ticket, .player = player, .wallclock = 1, .issued = 1700000000, .expires = 1700000900});
    const auto r = store.accept({.board = "easy",
                                 .seconds = seconds,
                                 .alias = alias,
                                 .player = player,
                                 .replayHash = "hash" + std::to_string(n),
                                 .replay = "replay " + std::to_string(n),
                                 .ticket = ticket,
                                 .accepted = 1700000000 + n});
    // A failed ASSERT leaves seed alone, not the test that called it; the test goes on with the
    // rounds stored so far.
    ASSERT_TRUE(std::holds_alternative<board::Accepted>(r));
  }
}

// Joins rank and alias, so one comparison checks order, ranks and names: rank 1 held by Dora reads
// "1Dora".
std::vector<std::string> aliases(const json& board) {
  std::vector<std::string> out;
  for (const json& e : board["entries"])
    out.push_back(std::to_string(e["rank"].get<int>()) + e["alias"].get<std::string>());
  return out;
}

TEST_P(BoardApiTest, BoardsAreRankedLowestTimeFirstAndEqualTimesByTheEarlierRound) {
  // Seeded rounds hold the hash of a key, while the request further down sends the key itself; the
  // server must hash it to find the player.
  const std::string carl = board::keyHash(playerKey(3));
  const std::string dora = board::keyHash(playerKey(4));
  // Dora's 165 is accepted before Carl's 165 and ranks first. Then come Carl's 170 and Dora's 180,
  // so a player can hold several places. P0 to P19 follow with 200 to 219, which puts Pn at rank n
  // + 5.
  std::vector<std::tuple<std::string, std::string, long long>> rounds = {
      {carl, "Carl", 170}, {dora, "Dora", 165}, {carl, "Carl", 165}, {dora, "Dora", 180}};
  for (int i = 0; i < 20; ++i)
    rounds.emplace_back(board::keyHash(playerKey(100 + i)), "P" + std::to_string(i), 200 + i);
  seed(database_, rounds);
  auto server = start();
  BoardClient& c = server->client;

  const Reply top = c.get("/api/v1/boards/easy?limit=4");
  ASSERT_EQ(top.status, 200) << top.text;
  EXPECT_EQ(top.body["total"], 24);
  EXPECT_EQ(aliases(top.body), (std::vector<std::string>{"1Dora", "2Carl", "3Carl", "4Dora"}));
  // Skipping 22 of 24 leaves ranks 23 and 24, fewer than the default page would hold. An offset
  // equal to the total is an empty page, not an error.
  EXPECT_EQ(aliases(c.get("/api/v1/boards/easy?limit=2&offset=22").body), (std::vector<std::string>{"23P18", "24P19"}));
  EXPECT_EQ(c.get("/api/v1/boards/easy?offset=24").body["entries"].size(), 0u);
  EXPECT_EQ(c.get("/api/v1/boards/easy").body["entries"].size(), 10u);
  // Around a player's best round, by key or by alias.
  EXPECT_EQ(aliases(c.get("/api/v1/boards/easy?limit=3&around=" + playerKey(110)).body),
            (std::vector<std::string>{"14P9", "15P10", "16P11"}));
  // Carl holds ranks 2 and 3. Centred on his best, three entries are 1 to 3; centred on the other
  // they would be 2 to 4.
  EXPECT_EQ(aliases(c.get("/api/v1/boards/easy?limit=3&around=Carl").body),
            (std::vector<std::string>{"1Dora", "2Carl", "3Carl"}));
  // Carl has rounds, but none on this board, so he is as unknown here as Nobody is on the other.
  EXPECT_EQ(c.get("/api/v1/boards/hard?around=Carl").status, 404);
  EXPECT_EQ(c.get("/api/v1/boards/easy?around=Nobody").status, 404);

  // Values out of range are refused, not pulled back into it. The last one is too large for 32
  // bits and must get the same 400 as the others.
  for (const char* bad : {"?limit=0", "?limit=101", "?limit=x", "?offset=-1", "?limit=99999999999"}) {
    EXPECT_EQ(c.get(std::string("/api/v1/boards/easy") + bad).status, 400) << bad;
  }
  EXPECT_EQ(c.get("/api/v1/boards/medium").status, 404);
  EXPECT_EQ(c.get("/healthz").status, 200);
}

TEST_P(BoardApiTest, TicketsAreOneUseTheirPlayersAndExpire) {
  auto server = start();
  BoardClient& c = server->client;
  const std::string ann = playerKey(1);
  // From no JSON at all to a key that is nearly right: the last one has 32 characters, but ends in
  // a "g", which is no hex digit.
  for (const char* body : {"", "{", "[]", R"({"player": 12})", R"({"player": "0123"})",
                           R"({"player": "0123456789abcdef0123456789abcdeg"})"}) {
    EXPECT_EQ(c.postRaw("/api/v1/tickets", body).status, 400) << body;
  }
  const json first = c.ticket(ann), second = c.ticket(ann);
  EXPECT_NE(first["ticket"], second["ticket"]);
  const long long now = std::time(nullptr);
  // A ticket's wall clock lies somewhere in the day before now. The 5 s here and in the expiry
  // check allow for the time between the server's clock reading and this one.
  EXPECT_LE(first["wallclock"].get<long long>(), now);
  EXPECT_GT(first["wallclock"].get<long long>(), now - 86400 - 5);
  EXPECT_NEAR(first["expires"].get<long long>(), now + 240 + 600, 5);

  // Names and keys refused before anything else is looked at.
  const std::string replay = madeUpReplay(first["wallclock"]);
  // Blank names, one of 17 characters, a tab, a slash and a letter outside ASCII. The ticket is
  // still valid, so the name is what gets the 400.
  for (const char* name : {"", "   ", "seventeen letters", "Ann\tB", "Ann/B", "Änn"}) {
    const Reply r = c.submit(ann, name, first["ticket"], replay);
    EXPECT_EQ(r.status, 400) << "'" << name << "': " << r.text;
  }
  EXPECT_EQ(c.submit("0123", "Ann", first["ticket"], replay).status, 400);
  EXPECT_EQ(c.postRaw("/api/v1/rounds", R"({"player": "x"})").status, 400);

  // A ticket past its time.
  {
    auto db = board::connect(database_);
    // Moves the expiry one second into the past instead of waiting out the 840 s. The block closes
    // this connection before the server is asked again.
    db->run("UPDATE tickets SET expires = $1 WHERE ticket = $2", {now - 1, first["ticket"].get<std::string>()});
  }
  const Reply late = c.submit(ann, "Ann", first["ticket"], replay);
  EXPECT_EQ(late.status, 422) << late.text;
  EXPECT_EQ(late.body.value("reason", ""), "the ticket has expired");
}

TEST_P(BoardApiTest, TooManyRequestsAreToldWhenToComeBack) {
  auto server = start({"--tickets-per-minute", "2", "--submissions-per-minute", "3"});
  BoardClient& c = server->client;
  const std::string ann = playerKey(1);
  c.ticket(ann);
  c.ticket(ann);
  const Reply third = c.post("/api/v1/tickets", {{"player", ann}});
  EXPECT_EQ(third.status, 429) << third.text;
  // A missing header counts as 0 and fails the check, where stoi would throw on an empty string.
  EXPECT_GE(std::stoi(third.retryAfter.empty() ? "0" : third.retryAfter), 1);
  // Another key from the same address is held by the address's limit.
  EXPECT_EQ(c.post("/api/v1/tickets", {{"player", playerKey(2)}}).status, 429);
  // Submissions refused with 400 count towards the limit too: three bad ones use it up, and the
  // fourth gets 429.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(c.submit(ann, "Ann", "x", "garbage").status, 400);
  const Reply fourth = c.submit(ann, "Ann", "x", "garbage");
  EXPECT_EQ(fourth.status, 429) << fourth.text;
  EXPECT_FALSE(fourth.retryAfter.empty());
}

// Rounds the stand-in verifier passes, sent from several threads; the server
// killed once some are in.
TEST_P(BoardApiTest, AKilledServerLeavesEveryRoundWholeInOrOut) {
  auto server = start({"--submissions-per-minute", "0", "--tickets-per-minute", "0", "--verifier", TG_STAND_IN_VERIFIER,
                       "--workers", "4"});
  // Up to 96 rounds come from one address, which is why both rate options are set to 0 above.
  constexpr int kThreads = 8, kEach = 12;
  std::atomic<int> accepted = 0;
  std::vector<std::thread> senders;
  senders.reserve(kThreads);
  std::mutex mutex;
  std::vector<long long> acceptedIds;
  for (int t = 0; t < kThreads; ++t) {
    senders.emplace_back([&, t] {
      BoardClient own(server->process.port());
      for (int i = 0; i < kEach; ++i) {
        // Key and alias share one number, so no two rounds meet on a name: t = 2 and i = 3 give
        // playerKey(1027) and "K27".
        const std::string key = playerKey(1000 + t * kEach + i);
        const Reply ticket = own.post("/api/v1/tickets", {{"player", key}});
        if (ticket.status != 200) return;  // killed
        const Reply r = own.submit(key, "K" + std::to_string(t * kEach + i), ticket.body["ticket"],
                                   // each its own file: two tickets may draw the same wall clock
                                   madeUpReplay(ticket.body["wallclock"], "6666 666", "level1", 5 + t * kEach + i));
        if (r.status != 201) return;
        // Guards the list of ids, which the senders share. The main thread reads it after the
        // joins and needs no lock by then.
        const std::lock_guard lock(mutex);
        acceptedIds.push_back(r.body["id"]);
        ++accepted;
      }
    });
  }
  while (accepted < 20) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // The kill comes after at least 20 answers, while other senders may still be in the middle of a
  // request; those see a failed status and return.
  server->process.killHard();
  for (auto& s : senders) s.join();

  auto db = board::connect(database_);
  auto count = [&](const std::string& sql) { return std::stoll(*db->run(sql).rows[0][0]); };
  if (db->dialect() == board::Dialect::SQLite) EXPECT_EQ(*db->run("PRAGMA integrity_check").rows[0][0], "ok");
  const long long rounds = count("SELECT COUNT(*) FROM rounds");
  // Not an equality: a round can be stored and the server killed before its 201 gets out. The
  // reverse, an answered round that is missing, must not happen.
  EXPECT_GE(rounds, static_cast<long long>(acceptedIds.size()));
  EXPECT_EQ(count("SELECT COUNT(*) FROM replays"), rounds);
  // The stored size of the board is kept apart from the rounds, so it would show a round written
  // by halves.
  EXPECT_EQ(count("SELECT entries FROM board_sizes WHERE board = 'easy'"), rounds);
  // No ticket may be spent without its round; the join below checks the other direction, that the
  // rounds' tickets are marked used.
  EXPECT_EQ(count("SELECT COUNT(*) FROM tickets WHERE used = 1"), rounds);
  EXPECT_EQ(count("SELECT COUNT(*) FROM rounds JOIN tickets ON tickets.ticket = rounds.ticket WHERE used = 1"), rounds);
  for (long long id : acceptedIds) {
    EXPECT_EQ(count("SELECT COUNT(*) FROM replays WHERE round = " + std::to_string(id)), 1) << id;
  }
  // Lets go of the database before a new server opens it. That server must start on what the kill
  // left behind and report the same total.
  db.reset();
  auto again = start();
  EXPECT_EQ(again->client.get("/api/v1/boards/easy").body["total"], rounds);
}

// A database a newer server has upgraded is left alone by an older one.
TEST_P(BoardApiTest, ADatabaseOfANewerSchemaIsRefusedAtStart) {
  // A first start creates the schema and is stopped at once, so that schema_version exists for the
  // insert below.
  start().reset();
  {
    auto db = board::connect(database_);
    db->run("INSERT INTO schema_version (version) VALUES (99)");
  }
  // The client side sees just that the server did not come up, so the reason is looked for in the
  // log.
  EXPECT_THROW(start(), std::runtime_error);
  EXPECT_NE(log().find("schema version 99, newer than this server's"), std::string::npos) << log();
}

INSTANTIATE_TEST_SUITE_P(Backends, BoardApiTest, testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace servertest
