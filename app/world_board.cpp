/*
 * Sends won rounds to a remote leaderboard and reads its pages and replays back. At the end of a
 * frame, watch hands out the answers that have come in and asks for a ticket when a new level
 * scene appears. takeTicket moves the engine's clock to the ticket's second; roundWon takes only a
 * replay recorded from that second, stores it in pending/ and passes it through sendWon to send.
 * answered then ends the round, asks for another name or leaves it to retryLater. The stored file
 * outlives the run, and resendPending picks it up at the next start.
 */
#include "app/world_board.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "app/app.h"
#include "app/board_settings.h"
#include "app/whole_file.h"
#include "battle/profile.h"
#include "engine/log.h"
#include "engine/replay.h"
#include "menus/name_editor.h"

namespace game {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr eng::OwnerId kApplication = 0;
// The round's spawners start 4 s after the level shows; a ticket must be in
// a frame before that to seed them.
constexpr eng::Ms kFirstSpawn = 4000 - 100;
constexpr int kTicketWaitMs = 2000;
constexpr int kRoundWaitMs = 60000;
// The win panel has faded in 2.1 s after the win.
constexpr eng::Ms kPanelShown = 2200;
constexpr eng::Ms kFirstRetry = 5000, kLongestRetry = 300000;
constexpr std::size_t kLongestPending = 512 * 1024;
constexpr int kMostRenames = 3;
constexpr double kPanelTextWidth = 236;  // inside the win panel's frame
constexpr double kPanelTextBelow = 99;   // from the win panel's middle, under its story line

// Null for a scene that is not a scored level, so watch and resendPending also use it as a test.
// answered puts the result straight into a path and needs a level known here.
const char* boardOf(const std::string& level) {
  if (level == "level1") return "easy";
  if (level == "level2") return "hard";
  return nullptr;
}

// The reason of a refusal, or the status when the body says none.
std::string reasonOf(const BoardAnswer& answer) {
  // Parses without exceptions: text that is not JSON gives a discarded value, which fails
  // is_object, so the caller gets the status instead, as in "status 502".
  const json body = json::parse(answer.body, nullptr, false);
  if (body.is_object() && body.contains("reason") && body["reason"].is_string()) return body["reason"];
  return "status " + std::to_string(answer.status);
}

// The file name of a pending round: the ticket's letters and digits only,
// so that no answer of a server can name a path.
std::string pendingName(const std::string& ticket) {
  std::string name;
  for (char c : ticket) {
    // A ticket "ab-12/../x" gives "ab12x".
    if (std::isalnum(static_cast<unsigned char>(c)) && name.size() < 32) name += c;
  }
  return name.empty() ? "round" : name;
}

// The device's own clock. Ticket expiry is measured against it and not against the engine's clock,
// which takeTicket rebases.
long long realNow() { return static_cast<long long>(std::time(nullptr)); }

}  // namespace

WorldBoard::WorldBoard(App& app, std::string url, bool waitHere)
    : app_(app),
      waitHere_(waitHere),
      folder_(app.engine.system.documentsFolder()),
      key_(playerKey(folder_)),
      link_(std::move(url)) {
  BoardSettings settings = readBoardSettings(folder_);
  name_ = boardName(settings.name);
  // A stored name that boardName turns into nothing counts as never chosen: a default is made
  // below, and a win in the window still asks for a name.
  named_ = settings.named && !name_.empty();
  if (name_.empty()) keepName(defaultPlayerName(), false);
  if (key_.empty()) eng::log("world board: no player key can be kept in " + folder_.string() + "; nothing is sent");
  resendPending();
}

WorldBoard::~WorldBoard() = default;

void WorldBoard::rename(const std::string& name) { keepName(name, true); }

// The settings are read again before the write so that their other values, such as the board's
// address, survive. named_ can only turn true here: a default name kept with `chosen` false leaves
// an earlier choice standing. When the write fails, the name still holds for this run.
void WorldBoard::keepName(const std::string& name, bool chosen) {
  name_ = name;
  named_ = named_ || chosen;
  BoardSettings settings = readBoardSettings(folder_);
  settings.name = name_;
  settings.named = named_;
  if (const std::string why = writeBoardSettings(folder_, settings); !why.empty()) {
    eng::log("world board: cannot keep the name in settings (" + why + ")");
  }
}

// With waitHere_ set, `done` runs before request returns; otherwise it runs later, when watch
// calls deliver. Callers therefore finish changing their state before the call. waitMs counts only
// in the waiting case.
void WorldBoard::request(const std::string& path, const std::string& body, BoardLink::Done done, int waitMs) {
  if (waitHere_) {
    done(link_.sendNow(path, body, waitMs));
  } else {
    link_.send(path, body, std::move(done));
  }
}

void WorldBoard::watch() {
  link_.deliver();
  eng::Engine& engine = app_.engine;
  const std::string& current = engine.scenes.current();
  // The round left with its name unchosen: it goes under the name there is, and the next win asks again.
  if (nameEditor_) {
    const eng::Scene* shown = engine.scenes.scene(current);
    if (!shown || shown->id() != waitingForName_->roundScene) {
      // Copied before dropNameEditor clears waitingForName_, as the round is still needed for the
      // send.
      const std::shared_ptr<Sending> round = waitingForName_;
      dropNameEditor();
      send(round);
    }
  }
  if (!boardOf(current) || key_.empty()) return;
  const eng::Scene* scene = engine.scenes.scene(current);
  if (!scene || scene->id() == roundScene_) return;
  // Noted before the ticket is asked for, so one level scene asks once even when the request
  // fails. The ticket of the scene before is cleared with it.
  roundScene_ = scene->id();
  roundBegan_ = engine.clock.now(roundScene_);
  ticket_.reset();
  askTicket(roundScene_);
}

void WorldBoard::askTicket(long long roundScene) {
  const std::string body = json{{"player", key_}}.dump();
  request(
      "/api/v1/tickets", body, [this, roundScene](const BoardAnswer& a) { takeTicket(a, roundScene); }, kTicketWaitMs);
}

void WorldBoard::takeTicket(const BoardAnswer& answer, long long roundScene) {
  if (answer.status != 200) {
    eng::log("world board: no ticket (" + (answer.reached() ? reasonOf(answer) : "no answer") +
             "); this round stays on the local board");
    return;
  }
  const json body = json::parse(answer.body, nullptr, false);
  if (!body.is_object() || !body.contains("ticket") || !body["ticket"].is_string() || !body.contains("wallclock") ||
      !body["wallclock"].is_number_integer() || !body.contains("expires") || !body["expires"].is_number_integer()) {
    eng::log("world board: a ticket that does not read; this round stays on the local board");
    return;
  }
  eng::Engine& engine = app_.engine;
  const eng::Scene* scene = engine.scenes.scene(engine.scenes.current());
  // The scene may have changed while the answer was out, so its id is compared with the one the
  // request was made for. An answer 3899 ms into the round still counts; at 3900 ms it is too
  // late.
  if (!scene || scene->id() != roundScene || engine.clock.now(roundScene) - roundBegan_ >= kFirstSpawn) {
    eng::log("world board: the ticket came after the round began; this round stays on the local board");
    return;
  }
  const long long wallclock = body["wallclock"];
  if (wallclock < 0 || wallclock > eng::kLatestWallclock || !app_.recorder) return;
  const long long before = engine.wallClock.seconds();
  app_.recorder->rebaseWallclock(wallclock);
  // Adds up how far the rebases have moved the clock, so that local scores can still be dated by
  // the old one. If a rebase takes it from 1000 to 940, the shift grows by 60, and 940 + 60 gives
  // 1000 again.
  wallclockShift_ += before - engine.wallClock.seconds();
  ticket_ = Ticket{body["ticket"], wallclock, body["expires"], roundScene};
}

void WorldBoard::roundWon(const eng::Replay& won) {
  eng::Engine& engine = app_.engine;
  const eng::Scene* scene = engine.scenes.scene(engine.scenes.current());
  // The replay must come from the ticket's own scene and start at the ticket's second. A round
  // without a ticket ends here and is not sent.
  if (!ticket_ || !scene || scene->id() != ticket_->roundScene || won.wallclockBase != ticket_->wallclock) return;
  auto round = std::make_shared<Sending>();
  round->ticket = ticket_->id;
  round->expires = ticket_->expires;
  round->level = won.level;
  round->replay = eng::formatReplay(won);
  round->roundScene = ticket_->roundScene;
  ticket_.reset();  // one ticket, one round
  // Kept before it is sent: a game closed on the win panel sends it at the next start.
  std::error_code ec;
  fs::create_directories(folder_ / "pending", ec);
  round->file = folder_ / "pending" / (pendingName(round->ticket) + ".json");
  const json kept{
      {"ticket", round->ticket}, {"expires", round->expires}, {"level", round->level}, {"replay", round->replay}};
  // A failure here costs only the resend at a later start; this run still sends the round from
  // memory.
  if (const std::string why = writeWholeFile(round->file, kept.dump()); !why.empty()) {
    eng::log("world board: cannot keep the round in pending/ (" + why + ")");
  }
  engine.timers.after(kApplication, kPanelShown, [this, round] { sendWon(round); });
}

void WorldBoard::sendWon(const std::shared_ptr<Sending>& round) {
  // The waiting driver never opens the editor. In the window an unchosen name does, and the send
  // then waits for nameChosen. When askName returns false, because the scene has changed or an
  // editor is already open, the round goes at once under the present name.
  if (!waitHere_ && !named_ && askName(round, "")) return;
  send(round);
}

bool WorldBoard::askName(const std::shared_ptr<Sending>& round, const std::string& note) {
  eng::Engine& engine = app_.engine;
  eng::Scene* scene = engine.scenes.scene(engine.scenes.current());
  if (nameEditor_ || !scene || scene->id() != round->roundScene) return false;
  waitingForName_ = round;
  // The choice is handled in a zero-delay timer and not inside the editor's callback, because
  // nameChosen destroys the editor.
  nameEditor_ = std::make_unique<NameEditor>(*scene, name_, !named_, note, [this, scene](const std::string& name) {
    scene->after(0, [this, name] { nameChosen(name); });
  });
  return true;
}

// OK keeps the name typed; Close keeps the one there is, unless the board
// found it another player's, when a new one is made.
void WorldBoard::nameChosen(const std::string& name) {
  // The deferred choice can arrive after watch has dropped the editor and sent the round; it is
  // then ignored, so the round is not sent twice.
  if (!nameEditor_) return;
  const std::shared_ptr<Sending> round = waitingForName_;
  const bool taken = round->renames > 0;
  dropNameEditor();
  if (!name.empty()) {
    keepName(name, true);
  } else {
    // Either way the name now counts as chosen, so the next win does not ask again.
    keepName(taken ? defaultPlayerName() : name_, true);
  }
  eng::log("world board: the round goes as " + name_);
  send(round);
}

void WorldBoard::dropNameEditor() {
  nameEditor_.reset();
  waitingForName_.reset();
}

void WorldBoard::send(const std::shared_ptr<Sending>& round) {
  // A ticket is spent from its expiry second on: with `expires` at 500, second 499 still sends and
  // 500 drops the round and its file. Retries and resends come through here too, which is what
  // ends them.
  if (realNow() >= round->expires) {
    eng::log("world board: a pending round's ticket has expired; it is dropped");
    std::error_code ec;
    fs::remove(round->file, ec);
    return;
  }
  const json body{{"player", key_}, {"name", name_}, {"ticket", round->ticket}, {"replay", round->replay}};
  request(
      "/api/v1/rounds", body.dump(), [this, round](const BoardAnswer& a) { answered(round, a); }, kRoundWaitMs);
}

void WorldBoard::answered(const std::shared_ptr<Sending>& round, const BoardAnswer& answer) {
  // No answer, a server error or 429 says nothing about the round itself, so its file stays and
  // the same round is tried again.
  if (!answer.reached() || answer.status >= 500 || answer.status == 429) return retryLater(round);
  std::error_code ec;
  // renames grows only when the tests before it hold, so other refusals do not use it up. Three
  // name conflicts lead to another name; the fourth falls through and ends the round as not
  // accepted.
  if (answer.status == 409 && reasonOf(answer).find("belongs to another player") != std::string::npos &&
      round->renames++ < kMostRenames) {
    // The name is another player's: the window asks for another; the driver takes a new one and sends again.
    eng::log("world board: the name " + name_ + " is taken");
    const std::string note = name_ + " is taken, choose another";
    if (!waitHere_) {
      showOnPanel(*round, note);  // beneath the editor, and there still if the player leaves it
      if (askName(round, note)) return;
    }
    // Reached when the editor could not be opened or nobody is there to ask. `chosen` is false, so
    // a default name is not taken for the player's choice.
    keepName(defaultPlayerName(), false);
    showOnPanel(*round, "name taken, sent as " + name_);
    return send(round);
  }
  fs::remove(round->file, ec);  // accepted or refused: never sent again
  if (answer.status != 201) {
    const std::string reason = reasonOf(answer);
    eng::log("world board: the round was not accepted: " + reason);
    return showOnPanel(*round, "not accepted: " + reason);
  }
  const json body = json::parse(answer.body, nullptr, false);
  // The round is accepted by now; without a readable rank there is just nothing to show.
  if (!body.is_object() || !body.contains("rank") || !body["rank"].is_number_integer()) return;
  const long long rank = body["rank"];
  eng::log("world board: the round is #" + std::to_string(rank));
  const std::string path = std::string("/api/v1/boards/") + boardOf(round->level) + "?limit=1";
  request(
      path, "",
      [this, round, rank](const BoardAnswer& a) {
        const json board = json::parse(a.body, nullptr, false);
        std::string text = "World: #" + std::to_string(rank);
        // The total is an extra: with it the panel reads "World: #12 of 340", without it "World:
        // #12".
        if (a.status == 200 && board.is_object() && board.contains("total") && board["total"].is_number_integer()) {
          text += " of " + std::to_string(board["total"].get<long long>());
        }
        showOnPanel(*round, text);
      },
      kTicketWaitMs);
}

void WorldBoard::retryLater(const std::shared_ptr<Sending>& round) {
  // The wait doubles with each try: 5 s, 10 s, 20 s, up to 160 s. The seventh would be 5000 << 6 =
  // 320000 ms and is cut to 300000, where it stays; the shift stops at 6 so that it cannot
  // overflow.
  const eng::Ms wait = std::min(kLongestRetry, kFirstRetry << std::min(round->tries, 6));
  ++round->tries;
  if (round->tries == 1) eng::log("world board: cannot send the round now; it waits in pending/");
  showOnPanel(*round, "World: waiting to send");
  if (waitHere_) return;  // the driver ends soon: the next start sends it
  app_.engine.timers.after(kApplication, wait, [this, round] { send(round); });
}

void WorldBoard::showOnPanel(const Sending& round, const std::string& text) {
  eng::Engine& engine = app_.engine;
  eng::Scene* scene = engine.scenes.scene(engine.scenes.current());
  // An answer can arrive long after the player has left the round; its text must not appear on
  // another scene.
  if (!scene || scene->id() != round.roundScene) return;
  // One text object is reused for later messages, and a new one is made once the old has been
  // removed.
  if (!panelText_ || panelText_->removed()) {
    panelText_ = scene->text(text, "Digitalt.ttf", 14, eng::Color{255, 220, 120, 255});
    panelText_->name = "worldRankText";
  } else {
    engine.display.setText(*panelText_, text);
  }
  // On the win panel, under its story line, wherever the screen's shape has
  // put the panel and at its size.
  const eng::DisplayObject* panel = nullptr;
  engine.display.forEachOwned(scene->id(), [&panel](eng::DisplayObject& o) {
    if (o.name == "winPanel") panel = &o;
  });
  eng::Transform at{.tx = eng::StageFrame::cx, .ty = eng::StageFrame::cy};
  if (panel) at = eng::Display::worldTransform(*panel);
  panelText_->x = at.tx;
  panelText_->y = at.ty + kPanelTextBelow * at.d;
  // A long reason is made smaller to stay inside the panel.
  panelText_->xScale = panelText_->yScale = std::min(at.d, kPanelTextWidth * at.d / std::max(1.0, panelText_->width));
}

void WorldBoard::resendPending() {
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder_ / "pending", ec)) {
    // A size that cannot be read comes back as the largest value, so such an entry is skipped like
    // an oversized one. Skipped entries stay on the disk.
    if (!entry.is_regular_file(ec) || entry.path().extension() != ".json" || entry.file_size(ec) > kLongestPending) {
      continue;
    }
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const json kept = json::parse(text.str(), nullptr, false);
    auto round = std::make_shared<Sending>();
    round->file = entry.path();
    // The same four fields that roundWon writes, each checked for its type, since converting a
    // wrong one would throw.
    if (!kept.is_object() || !kept.contains("ticket") || !kept["ticket"].is_string() || !kept.contains("expires") ||
        !kept["expires"].is_number_integer() || !kept.contains("level") || !kept["level"].is_string() ||
        !boardOf(kept["level"]) || !kept.contains("replay") || !kept["replay"].is_string()) {
      eng::log("world board: " + entry.path().filename().string() + " in pending/ does not read; it is dropped");
      fs::remove(entry.path(), ec);
      continue;
    }
    round->ticket = kept["ticket"];
    round->expires = kept["expires"];
    round->level = kept["level"];
    round->replay = kept["replay"];
    send(round);
  }
}

namespace {

// An answer that does not read gives an empty list, and a malformed entry is left out without
// losing the others. `total` may be null and is untouched when the answer has no whole number for
// it.
std::vector<WorldEntry> entriesOf(const BoardAnswer& answer, long long* total) {
  std::vector<WorldEntry> out;
  const json body = json::parse(answer.body, nullptr, false);
  if (answer.status != 200 || !body.is_object() || !body.contains("entries") || !body["entries"].is_array()) return out;
  if (total && body.contains("total") && body["total"].is_number_integer()) *total = body["total"];
  for (const json& e : body["entries"]) {
    if (!e.is_object() || !e.contains("id") || !e["id"].is_number_integer() || !e.contains("rank") ||
        !e["rank"].is_number_integer() || !e.contains("seconds") || !e["seconds"].is_number_integer() ||
        !e.contains("alias") || !e["alias"].is_string()) {
      continue;
    }
    out.push_back({e["id"], e["rank"], e["seconds"], e["alias"]});
  }
  return out;
}

// Only letters, digits and "-_. " make a name, so it goes into a query as it is but for its spaces.
std::string queryName(const std::string& name) {
  std::string out;
  for (char c : name) out += c == ' ' ? std::string("%20") : std::string(1, c);
  return out;
}

}  // namespace

void WorldBoard::fetchPages(const std::function<void(const WorldPages&)>& done) {
  auto pages = std::make_shared<WorldPages>();
  pages->playerName = name_;
  // Four reads one after another; the first that finds no board ends them.
  auto steps = std::make_shared<std::vector<std::pair<std::string, std::function<void(const BoardAnswer&)>>>>();
  const auto read = [pages](WorldPage& page, bool around) {
    // `page` refers into *pages, so the callback holds `pages` as well to keep it alive until the
    // answer comes.
    return [pages, &page, around](const BoardAnswer& a) {
      // `reached` is set by an answer below 500 and never cleared, even if that answer holds no
      // entries.
      if (!a.reached() || a.status >= 500) return;
      pages->reached = true;
      (around ? page.around : page.best) = entriesOf(a, around ? nullptr : &page.total);
    };
  };
  const std::string me = "&around=" + queryName(name_);
  steps->push_back({"/api/v1/boards/easy?limit=10", read(pages->easy, false)});
  steps->push_back({"/api/v1/boards/hard?limit=10", read(pages->hard, false)});
  steps->push_back({"/api/v1/boards/easy?limit=3" + me, read(pages->easy, true)});
  steps->push_back({"/api/v1/boards/hard?limit=3" + me, read(pages->hard, true)});
  // Each step holds the chain while its answer is out; the chain holds itself only weakly.
  auto next = std::make_shared<std::function<void(std::size_t)>>();
  *next = [this, steps, pages, done, self = std::weak_ptr(next)](std::size_t i) {
    // Only a first read without a usable answer ends the chain early. Once `reached` is set, a
    // later failure leaves its own list empty and the reads go on. Both ends call `done` with
    // whatever was gathered.
    if (i == steps->size() || (i > 0 && !pages->reached)) return done(*pages);
    request((*steps)[i].first, "",
            [steps, chain = self.lock(), i](const BoardAnswer& a) {
              (*steps)[i].second(a);
              (*chain)(i + 1);
            },
            kTicketWaitMs);
  };
  (*next)(0);
}

void WorldBoard::fetchReplay(long long roundId, const std::function<void(const std::string& file)>& done) {
  const fs::path file = folder_ / "world-replays" / (std::to_string(roundId) + ".replay");
  request(
      "/api/v1/rounds/" + std::to_string(roundId) + "/replay", "",
      [file, done](const BoardAnswer& a) {
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        // The order matters: the file is written only after the status and the size have passed.
        // Any failure gives the caller an empty file name.
        if (a.status != 200 || a.body.size() > static_cast<std::size_t>(eng::kLongestReplay) ||
            !writeWholeFile(file, a.body).empty()) {
          eng::log("world board: the round's replay could not be fetched");
          return done("");
        }
        done(file.string());
      },
      kRoundWaitMs);
}

// The launch option wins over the settings' address. Any frame-end handler already set is kept in
// `before` and called first, so connecting a board does not displace it.
void connectWorldBoard(App& app, const eng::LaunchOptions& options) {
  std::string url = options.boardUrl;
  if (url.empty()) url = readBoardSettings(app.engine.system.documentsFolder()).boardUrl;
  std::function<void()> before = app.engine.onFrameEnd;
#ifdef __EMSCRIPTEN__
  // The page's own origin is the board when the score server serves the page.
  if (url.empty()) {
    auto probe = std::make_shared<BoardLink>("");
    probe->send("/healthz", "", [&app, probe](const BoardAnswer& a) {
      const json health = json::parse(a.body, nullptr, false);
      if (a.status != 200 || !health.is_object() || health.value("status", "") != "ok") return;
      eng::log("world board: this page's server");
      app.worldBoard = std::make_shared<WorldBoard>(app, "", false);
    });
    // deliver can create the board in this very call, and watch then starts in the same frame.
    // Until then each frame returns early; the lambda is mutable so that it can release its probe.
    app.engine.onFrameEnd = [&app, before, probe]() mutable {
      if (before) before();
      if (probe) probe->deliver();
      if (!app.worldBoard) return;
      probe.reset();  // the board is found: the probe has done its work
      app.worldBoard->watch();
    };
    return;
  }
#endif
  if (url.empty()) return;  // offline: no board, no word of one
  if (!url.starts_with("http://") && !url.starts_with("https://")) {
    eng::log("world board: the settings' board is not an http:// or https:// address; the game stays offline");
    return;
  }
  // A headless run waits for each answer on the spot instead of collecting it in a later frame.
  app.worldBoard = std::make_shared<WorldBoard>(app, url, options.headless);
  app.engine.onFrameEnd = [&app, before] {
    if (before) before();
    if (app.worldBoard) app.worldBoard->watch();
  };
}

}  // namespace game
