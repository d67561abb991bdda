// The game against a real world board: a won round with a ticket is sent
// and ranked, one that cannot be sent waits in pending/ for the next start,
// and a round with no board or no ticket stays on the local board.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "board_server.h"
#include "scripted_players.h"

namespace servertest {
namespace {

namespace fs = std::filesystem;

constexpr eng::Ms kEasyRound = 200000;

struct GameRun {
  int status = 0;
  std::string dump, log;
};

// The good player's Easy round, headless, against `board` ("" for none).
GameRun playGoodRound(const fs::path& dir, const fs::path& save, const std::string& board) {
  fs::create_directories(save);
  writeFile(dir / "good.input", battletest::goodPlayerScript({0, 480, 320}, kEasyRound));
  std::vector<std::string> argv = {TG_BINARY,       "--headless",
                                   "--start-scene", "level1",
                                   "--run-for",     std::to_string(kEasyRound),
                                   "--data-dir",    save.string(),
                                   "--input",       (dir / "good.input").string(),
                                   "--dump",        std::to_string(kEasyRound) + ":" + (dir / "end.json").string()};
  if (!board.empty()) argv.insert(argv.end(), {"--board", board});
  GameRun run;
  run.status = runProgram(argv, (dir / "game.log").string());
  run.dump = fs::exists(dir / "end.json") ? readFile(dir / "end.json") : "";
  run.log = readFile(dir / "game.log");
  return run;
}

// The leaderboard's World tab as it stands 2 s after a tap on it.
std::string worldTab(const fs::path& dir, const fs::path& save, const std::string& board) {
  writeFile(dir / "tab.input", "1000 touch began 438 24\n1050 touch ended 438 24\n");
  runProgram({TG_BINARY, "--headless", "--start-scene", "LeaderBoard", "--run-for", "3000", "--data-dir", save.string(),
              "--input", (dir / "tab.input").string(), "--board", board, "--dump",
              "3000:" + (dir / "tab.json").string(), "--screenshot", "3000:" + (dir / "tab.png").string()});
  return readFile(dir / "tab.json");
}

std::size_t pendingRounds(const fs::path& save) {
  std::error_code ec;
  std::size_t n = 0;
  for (const auto& entry : fs::directory_iterator(save / "pending", ec)) n += entry.path().extension() == ".json";
  return n;
}

std::string boardAt(int port) { return "http://127.0.0.1:" + std::to_string(port); }

// A board in front of the real one: its tickets are the real server's, and
// every round is answered with `status` and `reason`; it counts the rounds.
struct FrontBoard {
  FrontBoard(BoardServer& behind, int status, const std::string& reason) {
    http.Post("/api/v1/tickets", [&behind](const httplib::Request& req, httplib::Response& res) {
      res.set_content(behind.client.postRaw("/api/v1/tickets", req.body).text, "application/json");
    });
    http.Post("/api/v1/rounds", [this, status, reason](const httplib::Request&, httplib::Response& res) {
      ++rounds;
      res.status = status;
      if (!reason.empty()) res.set_content(json{{"reason", reason}}.dump(), "application/json");
    });
    port = http.bind_to_any_port("127.0.0.1");
    serving = std::thread([this] { http.listen_after_bind(); });
  }
  ~FrontBoard() {
    http.stop();
    serving.join();
  }
  httplib::Server http;
  std::thread serving;
  int port = 0;
  std::atomic<int> rounds = 0;
};

TEST(GameBoard, AWonRoundWithATicketIsSentRankedAndShownOnTheWinPanel) {
  TempFolder dir;
  BoardServer server((dir.path() / "boards.db").string(), dir.path() / "server.log");
  const GameRun run = playGoodRound(dir.path(), dir.path() / "save", boardAt(server.process.port()));
  ASSERT_EQ(run.status, 0) << run.log;
  // The answer is on the win panel, which the screen's shape may have moved off the middle.
  const json end = json::parse(run.dump);
  ASSERT_TRUE(end["objects"].contains("worldRankText")) << run.dump;
  EXPECT_EQ(end["objects"]["worldRankText"]["x"], end["objects"]["winPanel"]["x"]);
  EXPECT_NE(run.log.find("world board: the round is #1"), std::string::npos) << run.log;
  const Reply board = server.client.get("/api/v1/boards/easy?limit=10");
  ASSERT_EQ(board.status, 200);
  ASSERT_EQ(board.body["total"], 1);
  const std::string name = board.body["entries"][0]["alias"];
  EXPECT_TRUE(name.starts_with("Gunner-")) << name;
  EXPECT_EQ(pendingRounds(dir.path() / "save"), 0u);
  // The driver never asks for a name: the made-up one goes, and a window game would still ask.
  EXPECT_EQ(run.dump.find("\"nameEditor\""), std::string::npos);
  EXPECT_EQ(readFile(dir.path() / "save" / "settings"), "name " + name + "\n");
  // The local board dates the win by the player's clock (the driver's starts at 1 Jan 2026), not the ticket's.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir.path() / "save" / "DuvaziDBA.db").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* played = nullptr;
  sqlite3_prepare_v2(db, "SELECT played FROM localboards", -1, &played, nullptr);
  ASSERT_EQ(sqlite3_step(played), SQLITE_ROW);
  EXPECT_NEAR(double(sqlite3_column_int64(played, 0)), 1767225600.0 + 170, 30);
  sqlite3_finalize(played);
  sqlite3_close(db);
  // The key is kept beside the settings and is in no replay and no line printed.
  const std::string key = readFile(dir.path() / "save" / "player.key").substr(0, 32);
  EXPECT_EQ(run.log.find(key), std::string::npos);
  EXPECT_EQ(readFile(dir.path() / "save" / "last-round.replay").find(key), std::string::npos);
  // The round on the board plays to its recorded outcome.
  const Reply replay =
      server.client.get("/api/v1/rounds/" + std::to_string(int(board.body["entries"][0]["id"])) + "/replay");
  writeFile(dir.path() / "fetched.replay", replay.text);
  EXPECT_EQ(runProgram({TG_BINARY, "--headless", "--replay", (dir.path() / "fetched.replay").string()}), 0);
  // The World tab shows it, with its play mark.
  const std::string tab = worldTab(dir.path(), dir.path() / "save", boardAt(server.process.port()));
  EXPECT_NE(tab.find("\"worldTabShown\": true"), std::string::npos) << tab;
  EXPECT_NE(tab.find("\"world Easy play 1\""), std::string::npos) << tab;
  EXPECT_NE(tab.find("\"world empty Hard\""), std::string::npos) << tab;
}

TEST(GameBoard, WithTheServerGoneAtTheStartTheRoundPlaysAndStaysLocal) {
  TempFolder dir;
  const GameRun run = playGoodRound(dir.path(), dir.path() / "save", "http://127.0.0.1:1");
  ASSERT_EQ(run.status, 0) << run.log;
  EXPECT_NE(run.dump.find("\"winPending\": false"), std::string::npos);
  EXPECT_NE(run.log.find("world board: no ticket"), std::string::npos) << run.log;
  EXPECT_EQ(pendingRounds(dir.path() / "save"), 0u);
  EXPECT_TRUE(fs::exists(dir.path() / "save" / "last-round.replay"));
  EXPECT_NE(worldTab(dir.path(), dir.path() / "save", "http://127.0.0.1:1").find("\"worldOffline\""),
            std::string::npos);
}

TEST(GameBoard, ARoundThatCannotBeSentWaitsInPendingAndGoesAtTheNextStart) {
  TempFolder dir;
  const fs::path save = dir.path() / "save";
  BoardServer server((dir.path() / "boards.db").string(), dir.path() / "server.log");
  const GameRun run = [&] {
    FrontBoard broken(server, 503, "");
    return playGoodRound(dir.path(), save, boardAt(broken.port));
  }();
  ASSERT_EQ(run.status, 0) << run.log;
  // The answer is on the win panel, which the screen's shape may have moved off the middle.
  const json end = json::parse(run.dump);
  ASSERT_TRUE(end["objects"].contains("worldRankText")) << run.dump;
  EXPECT_EQ(end["objects"]["worldRankText"]["x"], end["objects"]["winPanel"]["x"]);
  EXPECT_NE(run.log.find("it waits in pending/"), std::string::npos) << run.log;
  ASSERT_EQ(pendingRounds(save), 1u);
  EXPECT_EQ(server.client.get("/api/v1/boards/easy").body["total"], 0);

  // The next start sends it to the board that is back.
  const int status = runProgram({TG_BINARY, "--headless", "--run-for", "100", "--data-dir", save.string(), "--board",
                                 boardAt(server.process.port())},
                                (dir.path() / "next.log").string());
  EXPECT_EQ(status, 0) << readFile(dir.path() / "next.log");
  EXPECT_EQ(pendingRounds(save), 0u);
  EXPECT_EQ(server.client.get("/api/v1/boards/easy").body["total"], 1);

  // One whose ticket ran out is dropped with one line, unsent.
  writeFile(save / "pending" / "old.json",
            json{{"ticket", "0123"}, {"expires", 1000}, {"level", "level1"}, {"replay", "x"}}.dump());
  runProgram({TG_BINARY, "--headless", "--run-for", "100", "--data-dir", save.string(), "--board",
              boardAt(server.process.port())},
             (dir.path() / "old.log").string());
  EXPECT_NE(readFile(dir.path() / "old.log").find("ticket has expired; it is dropped"), std::string::npos);
  EXPECT_EQ(pendingRounds(save), 0u);
}

TEST(GameBoard, ARefusedRoundShowsItsReasonAndIsNeverSentAgain) {
  TempFolder dir;
  const fs::path save = dir.path() / "save";
  BoardServer server((dir.path() / "boards.db").string(), dir.path() / "server.log");
  FrontBoard refusing(server, 422, "the outcome does not match");
  const GameRun run = playGoodRound(dir.path(), save, boardAt(refusing.port));
  ASSERT_EQ(run.status, 0) << run.log;
  EXPECT_NE(run.log.find("not accepted: the outcome does not match"), std::string::npos) << run.log;
  EXPECT_EQ(pendingRounds(save), 0u);
  runProgram(
      {TG_BINARY, "--headless", "--run-for", "100", "--data-dir", save.string(), "--board", boardAt(refusing.port)});
  EXPECT_EQ(refusing.rounds, 1);
}

TEST(GameBoard, ATakenNameIsReportedAndTheRoundGoesUnderANewOne) {
  TempFolder dir;
  const fs::path save = dir.path() / "save";
  BoardServer server((dir.path() / "boards.db").string(), dir.path() / "server.log");
  // Another player holds "Ann".
  ASSERT_TRUE(anotherPlayerHolds(server, dir.path(), "Ann"));
  fs::create_directories(save);
  writeFile(save / "settings", "name Ann\n");
  const GameRun run = playGoodRound(dir.path(), save, boardAt(server.process.port()));
  ASSERT_EQ(run.status, 0) << run.log;
  EXPECT_NE(run.log.find("the name Ann is taken"), std::string::npos) << run.log;
  const Reply board = server.client.get("/api/v1/boards/easy?limit=10");
  ASSERT_EQ(board.body["total"], 2);
  const std::string settings = readFile(save / "settings");
  EXPECT_TRUE(settings.starts_with("name Gunner-")) << settings;
  EXPECT_NE(board.text.find(settings.substr(5, 11)), std::string::npos) << board.text;
}

TEST(GameBoard, TheNameIsChangedOnTheLeaderboardsLetterGridAndByTyping) {
  TempFolder dir;
  const fs::path save = dir.path() / "save";
  fs::create_directories(save);
  writeFile(save / "settings", "name Bo\nnamed\n");  // chosen: the editor goes on from its end
  // The World tab, the name button, "A" twice, " x.Y" typed and its "Y" deleted, then OK;
  // the board itself is not needed.
  writeFile(dir.path() / "name.input",
            "1000 touch began 438 24\n1050 touch ended 438 24\n1500 touch began 122 24\n1550 touch ended 122 24\n"
            "2000 touch began 87 112\n2050 touch ended 87 112\n2100 touch began 87 112\n2150 touch ended 87 112\n"
            "2200 text %20x.Y\n2300 key backspace down\n2350 key backspace up\n"
            "2500 touch began 240 232\n2550 touch ended 240 232\n");
  ASSERT_EQ(
      runProgram({TG_BINARY, "--headless", "--start-scene", "LeaderBoard", "--run-for", "3000", "--data-dir",
                  save.string(), "--input", (dir.path() / "name.input").string(), "--board", "http://127.0.0.1:1"}),
      0);
  EXPECT_EQ(readFile(save / "settings"), "name BoAA x.\nnamed\n");
}

TEST(GameBoard, WithNoBoardSetTheGameAsksNothing) {
  TempFolder dir;
  const GameRun run = playGoodRound(dir.path(), dir.path() / "save", "");
  ASSERT_EQ(run.status, 0) << run.log;
  EXPECT_EQ(run.log.find("world board"), std::string::npos) << run.log;
  EXPECT_FALSE(fs::exists(dir.path() / "save" / "player.key"));
  EXPECT_FALSE(fs::exists(dir.path() / "save" / "settings"));
  // Not one connection to a network address in a level round, where a board would be asked for a ticket.
  const fs::path trace = dir.path() / "connect.trace";
  const int traced = runProgram({"/usr/bin/strace", "-f", "-qq", "-e", "trace=connect,sendto", "-o", trace.string(),
                                 TG_BINARY, "--headless", "--start-scene", "level1", "--run-for", "5000", "--data-dir",
                                 (dir.path() / "save").string()});
  if (traced != 0 || !fs::exists(trace)) GTEST_SKIP() << "strace cannot trace here";
  const std::string calls = readFile(trace);
  EXPECT_EQ(calls.find("AF_INET"), std::string::npos) << calls;
}

}  // namespace
}  // namespace servertest
