// The window's way with the world board, played in this process against a
// real server: the requests go on the board link's thread and their answers
// come in at the end of a frame, the name is asked over the win panel, and
// a round that could not be sent is sent again on the game's own clock.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "app/boot.h"
#include "board_server.h"
#include "engine/engine.h"
#include "engine/input_script.h"
#include "postgres_cluster.h"
#include "scripted_players.h"

namespace servertest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr eng::Ms kEasyRound = 200000;
// The window's frames for the first seconds of a round: its ticket comes in that time.
constexpr eng::Ms kTicketTime = 3500;

std::string boardAt(int port) { return "http://127.0.0.1:" + std::to_string(port); }

std::size_t pendingRounds(const fs::path& save) {
  std::error_code ec;
  std::size_t n = 0;
  for (const auto& entry : fs::directory_iterator(save / "pending", ec)) n += entry.path().extension() == ".json";
  return n;
}

// The game as the window runs it (the headless driver's --board waits for
// its answers; the window never does), without the window: the good
// player's Easy round, fed on the frames its script names.
class WindowGame {
public:
  WindowGame(const fs::path& save, const std::string& board)
      : engine_({.assetDir = (fs::path(TG_BINARY).parent_path() / "assets").string(), .silent = true}) {
    fs::create_directories(save);
    engine_.wallClock.makeVirtual(1767225600);
    engine_.system.setDocumentsFolder(save.string());
    eng::LaunchOptions options;
    options.boardUrl = board;
    options.startScene = "level1";
    options.dataDir = save.string();
    game::boot(engine_, options);
    engine_.system.dispatch(eng::SystemEvent::ApplicationStart);
    std::string error;
    eng::parseInputScript(battletest::goodPlayerScript({0, 480, 320}, kEasyRound), script_, error);
  }

  // Frames on the game's clock until `done` holds or the clock reaches `until`;
  // `pace` waits that long between frames, for answers that come on real time.
  bool runUntil(const std::function<bool()>& done, eng::Ms until, std::chrono::milliseconds pace = 0ms) {
    while (!done()) {
      if (engine_.clock.now() >= until) return false;
      const bool ticketTime = engine_.clock.now() < kTicketTime;
      if (ticketTime || pace > 0ms) std::this_thread::sleep_for(ticketTime ? 33ms : pace);
      engine_.frame([this] {
        for (; next_ < script_.size() && script_[next_].time <= engine_.clock.now(); ++next_)
          engine_.feed(script_[next_]);
      });
    }
    return true;
  }
  // Waits on real time for an answer of the board (a verification takes seconds).
  bool waitFor(const std::function<bool()>& done) { return runUntil(done, engine_.clock.now() + 600000, 5ms); }

  eng::DisplayObject* obj(const std::string& name) {
    eng::DisplayObject* found = nullptr;
    if (const eng::Scene* scene = engine_.scenes.scene(engine_.scenes.current())) {
      engine_.display.forEachOwned(scene->id(), [&](eng::DisplayObject& o) {
        if (o.name == name && !o.removed()) found = &o;
      });
    }
    return found;
  }
  std::string text(const std::string& name) {
    eng::DisplayObject* o = obj(name);
    return o ? o->text : "";
  }
  bool editorShown() { return obj("nameEditor") != nullptr; }
  bool panelSays(const std::string& start) { return text("worldRankText").starts_with(start); }

  void type(const std::string& text) {
    engine_.frame([&] { engine_.feed({.isText = true, .text = text}); });
  }
  void press(const std::string& key) {
    for (const eng::KeyPhase phase : {eng::KeyPhase::Down, eng::KeyPhase::Up}) {
      engine_.frame([&] { engine_.feed({.isKey = true, .key = key, .keyPhase = phase}); });
    }
  }
  void clearName() {
    for (std::size_t i = text("nameTyped").size(); i > 0; --i) press("backspace");
  }

private:
  eng::Engine engine_;
  std::vector<eng::InputEvent> script_;
  std::size_t next_ = 0;
};

TEST(WindowBoard, TheFirstWinAsksTheNameOverThePanelAndIsSentUnderTheOneTyped) {
  TempFolder dir;
  const fs::path save = dir.path() / "save";
  BoardServer server((dir.path() / "boards.db").string(), dir.path() / "server.log");
  WindowGame game(save, boardAt(server.process.port()));
  ASSERT_TRUE(game.runUntil([&] { return game.editorShown(); }, kEasyRound)) << "no name asked";
  EXPECT_TRUE(game.text("nameTyped").starts_with("Gunner-")) << game.text("nameTyped");
  EXPECT_EQ(game.obj("nameNote"), nullptr);
  EXPECT_EQ(pendingRounds(save), 1u) << "kept while the player chooses";
  EXPECT_EQ(server.client.get("/api/v1/boards/easy").body["total"], 0) << "nothing sent before OK";

  game.clearName();
  game.type("Zed");
  game.type("!");  // not in a name
  EXPECT_EQ(game.text("nameTyped"), "Zed_");
  game.press("enter");
  ASSERT_TRUE(game.waitFor([&] { return game.panelSays("World: #"); })) << game.text("worldRankText");
  EXPECT_FALSE(game.editorShown());
  EXPECT_EQ(game.text("worldRankText"), "World: #1 of 1");
  const Reply board = server.client.get("/api/v1/boards/easy?limit=10");
  ASSERT_EQ(board.body["total"], 1);
  EXPECT_EQ(board.body["entries"][0]["alias"], "Zed");
  EXPECT_EQ(readFile(save / "settings"), "name Zed\nnamed\n");
  EXPECT_EQ(pendingRounds(save), 0u);
}

TEST(WindowBoard, ATakenNameIsReportedAndAskedAgain) {
  TempFolder dir;
  const fs::path save = dir.path() / "save";
  BoardServer server((dir.path() / "boards.db").string(), dir.path() / "server.log");
  // Another player holds "Ann"; this one chose it on an earlier day.
  ASSERT_TRUE(anotherPlayerHolds(server, dir.path(), "Ann"));
  fs::create_directories(save);
  writeFile(save / "settings", "name Ann\nnamed\n");
  WindowGame game(save, boardAt(server.process.port()));
  ASSERT_TRUE(game.runUntil([&] { return game.panelSays("Ann is taken"); }, kEasyRound + 60000, 5ms))
      << game.text("worldRankText");
  ASSERT_TRUE(game.editorShown());
  EXPECT_EQ(game.text("nameNote"), "Ann is taken, choose another");
  EXPECT_EQ(game.text("worldRankText"), "Ann is taken, choose another");
  EXPECT_EQ(game.text("nameTyped"), "Ann_");
  game.type(" B.");
  game.press("enter");
  ASSERT_TRUE(game.waitFor([&] { return game.panelSays("World: #"); })) << game.text("worldRankText");
  const Reply board = server.client.get("/api/v1/boards/easy?limit=10");
  ASSERT_EQ(board.body["total"], 2);
  EXPECT_NE(board.text.find("\"Ann B.\""), std::string::npos) << board.text;
  EXPECT_EQ(readFile(save / "settings"), "name Ann B.\nnamed\n");
}

// The server goes down after the round's ticket and comes back on the same
// address (and the same PostgreSQL database) once the win waits in pending/.
TEST(WindowBoard, AWinSentWhileTheServerIsDownWaitsAndTheRetryOnTheGameClockSendsIt) {
  TempFolder dir;
  const fs::path save = dir.path() / "save";
  const std::string database = newDatabase("postgresql", dir.path());
  ASSERT_FALSE(database.empty()) << postgres().why();
  std::optional<BoardServer> server;
  server.emplace(database, dir.path() / "server.log");
  const int port = server->process.port();
  fs::create_directories(save);
  writeFile(save / "settings", "name Bo\nnamed\n");
  WindowGame game(save, boardAt(port));
  game.runUntil([] { return false; }, 10000);  // the round has its ticket and is under way
  server.reset();                              // down
  ASSERT_TRUE(game.runUntil([&] { return game.panelSays("World: waiting to send"); }, kEasyRound + 60000, 1ms))
      << game.text("worldRankText");
  EXPECT_FALSE(game.editorShown()) << "the name was chosen before";
  EXPECT_EQ(pendingRounds(save), 1u);

  std::vector<std::string> back = kNoLimits;
  back.insert(back.end(), {"--listen", "127.0.0.1:" + std::to_string(port)});
  server.emplace(database, dir.path() / "server-back.log", back);
  ASSERT_EQ(server->process.port(), port);
  ASSERT_TRUE(game.waitFor([&] { return game.panelSays("World: #"); })) << game.text("worldRankText");
  EXPECT_EQ(game.text("worldRankText"), "World: #1 of 1");
  const Reply board = server->client.get("/api/v1/boards/easy?limit=10");
  ASSERT_EQ(board.body["total"], 1);
  EXPECT_EQ(board.body["entries"][0]["alias"], "Bo");
  EXPECT_EQ(pendingRounds(save), 0u);
}

}  // namespace
}  // namespace servertest
