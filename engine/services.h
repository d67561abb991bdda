#pragma once
#include <functional>
#include <map>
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

// The desktop's provider: a signed-in local player and leaderboards kept in
// memory for the run. Every call goes to the event log.
class LocalGameServices : public GameServices {
public:
  LocalGameServices(Defer defer, EventLog* log, std::string alias = "Player")
      : defer_(std::move(defer)), log_(log), alias_(std::move(alias)) {}
  void init(const std::string& provider, std::function<void()> done) override;
  void login(bool userInitiated, std::function<void()> listener) override;
  void loadLocalPlayer(std::function<void(const PlayerData&)> listener) override;
  void setHighScore(const std::string& leaderboard, long long value) override;
  void showLeaderboards(const std::string& timeScope) override;
  const std::map<std::string, long long>& bestScores() const { return best_; }

protected:
  void note(const std::string& call);
  Defer defer_;
  EventLog* log_;
  std::string alias_;
  std::map<std::string, long long> best_;
};

// For tests: records every call and can make a step of the sign-in chain fail
// (its callback never comes).
class RecordingGameServices : public LocalGameServices {
public:
  using LocalGameServices::LocalGameServices;
  std::vector<std::string> calls;
  std::string failing;  // "init", "login" or "loadLocalPlayer"
  void init(const std::string& provider, std::function<void()> done) override;
  void login(bool userInitiated, std::function<void()> listener) override;
  void loadLocalPlayer(std::function<void(const PlayerData&)> listener) override;
  void setHighScore(const std::string& leaderboard, long long value) override;
  void showLeaderboards(const std::string& timeScope) override;
};

}  // namespace eng
