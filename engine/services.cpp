/*
 * Keeps leaderboard scores in memory and answers the game-service calls locally. A service call is
 * noted first, if there is a log, and a callback given with it goes to `defer_`. `setHighScore`
 * dates the score with `now_` and passes it to whichever store `scores_` holds at that moment.
 */
#include "services.h"

#include <algorithm>

#include "event_log.h"

namespace eng {

void MemoryScores::add(const std::string& board, long long value, long long when, const std::string& alias) {
  // Ids count across all boards from 1, which leaves 0 free for `latest` to mean an empty board.
  // They stay unique because entries are never removed.
  entries_.emplace_back(board, BoardEntry{static_cast<long long>(entries_.size()) + 1, value, when, alias});
}

std::vector<BoardEntry> MemoryScores::best(const std::string& board, int count) {
  std::vector<BoardEntry> out;
  for (const auto& [name, entry] : entries_) {
    if (name == board) out.push_back(entry);
  }
  std::stable_sort(out.begin(), out.end(), [](const BoardEntry& a, const BoardEntry& b) { return a.value < b.value; });
  // A negative `count` gives an empty list: -1 becomes 0 here.
  if (static_cast<int>(out.size()) > count) out.resize(static_cast<std::size_t>(std::max(count, 0)));
  return out;
}

long long MemoryScores::latest(const std::string& board) {
  long long id = 0;
  for (const auto& [name, entry] : entries_) {
    if (name == board) id = entry.id;
  }
  return id;
}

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
  // The alias is copied now, so the listener gets the one in force at the call.
  if (listener) defer_([listener = std::move(listener), alias = alias_] { listener(PlayerData{alias}); });
}

void LocalGameServices::setHighScore(const std::string& leaderboard, long long value) {
  note("setHighScore " + leaderboard + " " + std::to_string(value));
  scores_->add(leaderboard, value, now_(), alias_);
}

void LocalGameServices::showLeaderboards(const std::string& timeScope) {
  note(timeScope.empty() ? "showLeaderboards" : "showLeaderboards " + timeScope);
  // The view opens later; whoever set it may have cleared it by then.
  defer_([this] {
    if (view_) view_();
  });
}

void LocalGameServices::keepScoresIn(std::shared_ptr<ScoreStore> store, std::function<long long()> now) {
  // A null store starts an empty in-memory one, and a null clock keeps the present one. Scores
  // already in the former store are not carried over.
  scores_ = store ? std::move(store) : std::make_shared<MemoryScores>();
  if (now) now_ = std::move(now);
}

}  // namespace eng
