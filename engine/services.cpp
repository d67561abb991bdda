#include "services.h"

#include "event_log.h"

namespace eng {

void LocalGameServices::note(const std::string& call) {
  if (log_) log_->add("service " + call);
}

void LocalGameServices::init(const std::string& provider, std::function<void()> done) {
  note("init " + provider);
  if (done) defer_(std::move(done));
}

void LocalGameServices::login(bool userInitiated, std::function<void()> listener) {
  note(std::string("login ") + (userInitiated ? "userInitiated" : "silent"));
  if (listener) defer_(std::move(listener));
}

void LocalGameServices::loadLocalPlayer(std::function<void(const PlayerData&)> listener) {
  note("loadLocalPlayer");
  if (listener) defer_([listener = std::move(listener), alias = alias_] { listener(PlayerData{alias}); });
}

void LocalGameServices::setHighScore(const std::string& leaderboard, long long value) {
  note("setHighScore " + leaderboard + " " + std::to_string(value));
  auto it = best_.find(leaderboard);
  if (it == best_.end() || value > it->second) best_[leaderboard] = value;
}

void LocalGameServices::showLeaderboards(const std::string& timeScope) {
  note(timeScope.empty() ? "showLeaderboards" : "showLeaderboards " + timeScope);
}

void RecordingGameServices::init(const std::string& provider, std::function<void()> done) {
  calls.push_back("init " + provider);
  LocalGameServices::init(provider, failing == "init" ? nullptr : std::move(done));
}

void RecordingGameServices::login(bool userInitiated, std::function<void()> listener) {
  calls.emplace_back(std::string("login ") + (userInitiated ? "userInitiated" : "silent"));
  LocalGameServices::login(userInitiated, failing == "login" ? nullptr : std::move(listener));
}

void RecordingGameServices::loadLocalPlayer(std::function<void(const PlayerData&)> listener) {
  calls.emplace_back("loadLocalPlayer");
  LocalGameServices::loadLocalPlayer(failing == "loadLocalPlayer" ? nullptr : std::move(listener));
}

void RecordingGameServices::setHighScore(const std::string& leaderboard, long long value) {
  calls.push_back("setHighScore " + leaderboard + " " + std::to_string(value));
  LocalGameServices::setHighScore(leaderboard, value);
}

void RecordingGameServices::showLeaderboards(const std::string& timeScope) {
  calls.emplace_back(timeScope.empty() ? "showLeaderboards" : "showLeaderboards " + timeScope);
  LocalGameServices::showLeaderboards(timeScope);
}

}  // namespace eng
