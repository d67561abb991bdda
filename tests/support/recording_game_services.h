/*
 * Each override notes its call as one line of text and then hands it to LocalGameServices, so a
 * test sees the order of calls while the provider still does its work. Naming a step in `failing`
 * withholds that step's callback.
 */
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/services.h"

namespace testsupport {

// The desktop's provider that also records every call, and can make a step
// of the sign-in chain fail (its callback never comes).
class RecordingGameServices : public eng::LocalGameServices {
public:
  using LocalGameServices::LocalGameServices;
  // In call order, with the arguments after the name: "login silent", or "setHighScore easy 120"
  // for a value of 120 on "easy".
  std::vector<std::string> calls;
  // Read at the moment of each call, so it has to be set before the step that should fail.
  std::string failing;  // "init", "login" or "loadLocalPlayer"

  void init(const std::string& provider, std::function<void()> done) override {
    calls.push_back("init " + provider);
    // The base still runs a failing step but gets an empty function, so the caller's `done` is
    // dropped.
    LocalGameServices::init(provider, failing == "init" ? nullptr : std::move(done));
  }
  void login(bool userInitiated, std::function<void()> listener) override {
    calls.emplace_back(std::string("login ") + (userInitiated ? "userInitiated" : "silent"));
    LocalGameServices::login(userInitiated, failing == "login" ? nullptr : std::move(listener));
  }
  void loadLocalPlayer(std::function<void(const eng::PlayerData&)> listener) override {
    calls.emplace_back("loadLocalPlayer");
    LocalGameServices::loadLocalPlayer(failing == "loadLocalPlayer" ? nullptr : std::move(listener));
  }
  void setHighScore(const std::string& leaderboard, long long value) override {
    calls.push_back("setHighScore " + leaderboard + " " + std::to_string(value));
    LocalGameServices::setHighScore(leaderboard, value);
  }
  void showLeaderboards(const std::string& timeScope) override {
    calls.emplace_back(timeScope.empty() ? "showLeaderboards" : "showLeaderboards " + timeScope);
    LocalGameServices::showLeaderboards(timeScope);
  }
};

}  // namespace testsupport
