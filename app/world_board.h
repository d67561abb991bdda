#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/board_link.h"
#include "engine/engine.h"
#include "engine/launch.h"
#include "engine/replay_format.h"

namespace game {

class App;
class NameEditor;

// What the World tab shows of one board: its ten best and the rounds around
// the player's best.
struct WorldEntry {
  long long id = 0, rank = 0, seconds = 0;
  std::string alias;
};
struct WorldPage {
  long long total = 0;
  std::vector<WorldEntry> best, around;
};
struct WorldPages {
  bool reached = false;  // false: the board did not answer
  WorldPage easy, hard;
  std::string playerName;
};

// The world board on the game's side. Each round of a level asks for a
// ticket as it begins; when the ticket comes before the round's first spawn
// the round's wall clock starts from the ticket's, and a win of that round
// is sent once the win panel shows. A round without a ticket stays on the
// local board only. A round that cannot be sent waits in "pending/" of the
// save folder and is sent again, later and at the next start, while its
// ticket lasts.
//
// The name: the first won round asks for it in the window (the name editor
// over the win panel, the made-up `Gunner-` name to start from) and is sent
// once the player says OK or Close; a name the board finds another player's
// is asked again. The round waits in pending/ while the player chooses, so a
// game closed on the editor sends it at the next start under the made-up
// name. The headless driver never asks: it sends under the name it has.
class WorldBoard {
public:
  // `waitHere`: the headless driver waits for each answer (a ticket at most
  // 2 s), so that a scripted round is ranked; the window never waits.
  WorldBoard(App& app, std::string url, bool waitHere);
  ~WorldBoard();

  // Once a frame, on the game's loop: answers in, a new round's ticket out.
  void watch();
  // A round was won, as the recorder has it at the decision.
  void roundWon(const eng::Replay& won);
  // The World tab's pages, and a round's replay fetched into the save
  // folder (its file, or "" when it could not be had); `done` runs on the
  // game's loop.
  // The player's name on the board; a new one is kept in the settings as the player's choice.
  const std::string& name() const { return name_; }
  bool named() const { return named_; }  // chosen by the player, not the one made for them
  // How far the tickets moved the wall clock from the player's own: the
  // local board dates its entries by the player's clock.
  long long wallclockShift() const { return wallclockShift_; }
  void rename(const std::string& name);
  void fetchPages(const std::function<void(const WorldPages&)>& done);
  void fetchReplay(long long roundId, const std::function<void(const std::string& file)>& done);

private:
  struct Ticket {
    std::string id;
    long long wallclock = 0, expires = 0;
    long long roundScene = -1;
  };
  struct Sending {
    std::filesystem::path file;  // its copy in pending/
    std::string ticket, level, replay;
    long long expires = 0;
    long long roundScene = -1;  // the round whose panel shows the answer
    int tries = 0;
    int renames = 0;  // new names taken for it, the earlier ones being others'
  };
  void askTicket(long long roundScene);
  void sendWon(const std::shared_ptr<Sending>& round);
  // Shows the name editor over the round's win panel; false when that round no longer shows.
  bool askName(const std::shared_ptr<Sending>& round, const std::string& note);
  void nameChosen(const std::string& name);
  void dropNameEditor();
  void keepName(const std::string& name, bool chosen);
  void takeTicket(const BoardAnswer& answer, long long roundScene);
  void send(const std::shared_ptr<Sending>& round);
  void answered(const std::shared_ptr<Sending>& round, const BoardAnswer& answer);
  void retryLater(const std::shared_ptr<Sending>& round);
  void showOnPanel(const Sending& round, const std::string& text);
  void resendPending();
  void request(const std::string& path, const std::string& body, BoardLink::Done done, int waitMs);

  App& app_;
  bool waitHere_;
  std::filesystem::path folder_;
  std::string key_, name_;
  bool named_ = false;  // the player has chosen the name (or closed the editor on it)
  BoardLink link_;
  std::optional<Ticket> ticket_;
  long long roundScene_ = -1;
  long long roundBegan_ = 0;  // the round scene's own time when it was seen
  long long wallclockShift_ = 0;
  eng::Obj panelText_;  // the answer, on the win panel
  // The name editor while it asks, and the round that waits for it.
  std::unique_ptr<NameEditor> nameEditor_;
  std::shared_ptr<Sending> waitingForName_;
};

// Connects the game to the board that --board or the settings file names;
// with none, nothing is made and the game makes no network call at all.
void connectWorldBoard(App& app, const eng::LaunchOptions& options);

}  // namespace game
