#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class EventLog;

struct PlayerData {
  std::string alias;
};

// The game-services platform: sign-in, the local player, leaderboards.
// Callbacks always arrive later on the event loop, never inside the call.
class GameServices {
public:
  using Defer = std::function<void(std::function<void()>)>;
  virtual ~GameServices() = default;
  virtual void init(const std::string& provider, std::function<void()> done) = 0;
  virtual void login(bool userInitiated, std::function<void()> listener) = 0;
  virtual void loadLocalPlayer(std::function<void(const PlayerData&)> listener) = 0;
  virtual void setHighScore(const std::string& leaderboard, long long value) = 0;
  // The leaderboards view; `timeScope` empty asks with no options ("AllTime": the all-time board).
  virtual void showLeaderboards(const std::string& timeScope) = 0;
};

// One score on a board: its value (lower ranks first), when it was set in
// wall-clock seconds, and the alias of the player who set it. `id` grows with
// every score, so the highest id on a board is its latest.
struct BoardEntry {
  long long id = 0;
  long long value = 0;
  long long when = 0;
  std::string alias;
};

// Where the local provider keeps its boards. Entries that cannot be read
// are left out, so a damaged store reads as an empty one.
class ScoreStore {
public:
  virtual ~ScoreStore() = default;
  virtual void add(const std::string& board, long long value, long long when, const std::string& alias) = 0;
  // The `count` best entries of a board, lowest value first, the earlier first on a tie.
  virtual std::vector<BoardEntry> best(const std::string& board, int count) = 0;
  // The id of the board's latest entry; 0 when the board is empty.
  virtual long long latest(const std::string& board) = 0;
};

// A store for the run only.
class MemoryScores : public ScoreStore {
public:
  void add(const std::string& board, long long value, long long when, const std::string& alias) override;
  std::vector<BoardEntry> best(const std::string& board, int count) override;
  long long latest(const std::string& board) override;

private:
  std::vector<std::pair<std::string, BoardEntry>> entries_;
};

// The desktop's provider: a signed-in local player and leaderboards kept in
// a score store (in memory until the game hands it one that lasts). Its
// leaderboards view is drawn by the game: `setView` names what opens it.
// Every call goes to the event log.
class LocalGameServices : public GameServices {
public:
  LocalGameServices(Defer defer, EventLog* log, std::string alias = "Player")
      : defer_(std::move(defer)), log_(log), alias_(std::move(alias)), scores_(std::make_shared<MemoryScores>()) {}
  void init(const std::string& provider, std::function<void()> done) override;
  void login(bool userInitiated, std::function<void()> listener) override;
  void loadLocalPlayer(std::function<void(const PlayerData&)> listener) override;
  void setHighScore(const std::string& leaderboard, long long value) override;
  void showLeaderboards(const std::string& timeScope) override;

  // Where scores go from now on, and the wall clock that dates them.
  void keepScoresIn(std::shared_ptr<ScoreStore> store, std::function<long long()> now);
  ScoreStore& scores() { return *scores_; }
  // What `showLeaderboards` opens, later on the event loop; empty for none.
  void setView(std::function<void()> view) { view_ = std::move(view); }

protected:
  void note(const std::string& call);
  Defer defer_;
  EventLog* log_;
  std::string alias_;
  std::shared_ptr<ScoreStore> scores_;
  std::function<long long()> now_ = [] { return 0LL; };
  std::function<void()> view_;
};

}  // namespace eng
