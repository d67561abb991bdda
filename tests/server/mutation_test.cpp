// Ten thousand damaged replays and bodies through the API: every answer is a
// 4xx or a 201, and the server is still up at the end. The verifications go
// to the quick stand-in, so that the test spends its time in the server.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "board_server.h"
#include "scripted_players.h"

namespace servertest {
namespace {

// The total over all threads, not a share for each: the threads draw from one counter until it
// reaches 10000.
constexpr int kMutations = 10000, kThreads = 4;

// A made-up won round whose input is the good player's first lines.
std::string baseReplay(long long wallclock) {
  std::istringstream script(battletest::goodPlayerScript({0, 480, 320}, 20000));
  std::string replay = madeUpReplay(wallclock, "960 640", "level1", 0);
  std::string input, line;
  for (int i = 0; i < 120 && std::getline(script, line); ++i) input += line + "\n";
  // The script lines go in where the made-up replay had its end line, which is written anew with
  // 900; the outcome line is kept as it was.
  const auto end = replay.find("end ");
  return replay.substr(0, end) + input + "end 900\n" + replay.substr(replay.find("outcome "));
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Puts a newline after each line, so a text that ends in one comes back from lines and joined
// unchanged.
std::string joined(const std::vector<std::string>& ls) {
  std::string out;
  for (const auto& l : ls) out += l + "\n";
  return out;
}

std::string mutate(const std::string& base, std::mt19937& rng) {
  // Gives 0 to n - 1. n must not be 0: n - 1 would wrap round to the largest size_t.
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  std::string s = base;
  std::vector<std::string> ls = lines(base);
  static const std::vector<std::string> numbers = {
      "-1", "0", "99999999999999999999", "1e308", "nan", "-0", "4294967296", "18446744073709551616", "0x10", "1.5", ""};
  static const std::vector<std::string> words = {"won",    "lost",    "running", "level2",  "Tour",
                                                 "boot",   "frame",   "touch",   "key",     "pad",
                                                 "resize", "release", "end",     "outcome", "version"};
  switch (pick(9)) {
    case 0:  // a byte changed
      // One to four writes; two may hit the same place, and a write may put back the byte that was
      // there.
      for (int i = 0, n = 1 + static_cast<int>(pick(4)); i < n; ++i) s[pick(s.size())] = static_cast<char>(pick(256));
      return s;
    case 1:  // a line gone
      ls.erase(ls.begin() + static_cast<long>(pick(ls.size())));
      return joined(ls);
    case 2: {  // a line twice
      const std::size_t at = pick(ls.size());
      ls.insert(ls.begin() + static_cast<long>(at), ls[at]);
      return joined(ls);
    }
    case 3:  // two lines swapped
      // Both picks may name the same line, which leaves the replay as it was.
      std::swap(ls[pick(ls.size())], ls[pick(ls.size())]);
      return joined(ls);
    case 4: {  // a number replaced
      std::string& l = ls[pick(ls.size())];
      const auto space = l.find(' ');
      // The number goes in after the first word and the rest of the line stays: with "-1", "size
      // 960 640" becomes "size -1 960 640". A line without a space becomes the number alone.
      l = space == std::string::npos ? numbers[pick(numbers.size())]
                                     : l.substr(0, space + 1) + numbers[pick(numbers.size())] + l.substr(space);
      return joined(ls);
    }
    case 5:  // cut anywhere
      // The length is at most size - 1, so at least one byte goes, and the result may be empty.
      return s.substr(0, pick(s.size()));
    case 6:  // bytes put in
      s.insert(pick(s.size()), std::string(1 + pick(8), static_cast<char>(pick(256))));
      return s;
    case 7: {  // a word replaced
      std::string& l = ls[pick(ls.size())];
      l = words[pick(words.size())] + " " + l;
      return joined(ls);
    }
    default: {  // the outcome claimed otherwise
      // The base ends with its outcome line, so back() is that line.
      ls.back() = "outcome won " + numbers[pick(numbers.size())] + " 5300 " + numbers[pick(numbers.size())];
      return joined(ls);
    }
  }
}

// A body that is not the JSON the API wants, one time in ten.
std::string damagedBody(const std::string& body, std::mt19937& rng) {
  switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
    case 0:
      return body.substr(0, body.size() / 2);
    case 1:
      // This one parses as JSON, but each of the four fields has the wrong type.
      return R"({"player": ["x"], "name": 5, "ticket": null, "replay": {}})";
    case 2:
      // Neither byte can occur in UTF-8 text.
      return "\xff\xfe" + body;
    default:
      return "[" + body + "]";
  }
}

TEST(Mutations, TenThousandDamagedReplaysAreEachAnswered4xxOr201) {
  TempFolder dir;
  std::vector<std::string> args = kNoLimits;
  args.insert(args.end(), {"--verifier", TG_QUICK_VERIFIER, "--workers", "2"});
  BoardServer server((dir.path() / "boards.db").string(), dir.path() / "server.log", args);
  const std::string key = playerKey(1);
  const json ticket = server.client.ticket(key);
  const std::string base = baseReplay(ticket["wallclock"]);
  const unsigned seed = std::random_device{}();
  // Thread t starts its generator from seed + t. How many mutations each thread takes still
  // depends on scheduling.
  std::printf("mutation seed %u\n", seed);

  std::atomic<int> next = 0;
  std::mutex mutex;
  std::map<int, int> statuses;
  std::vector<std::string> wrong;
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::mt19937 rng(seed + static_cast<unsigned>(t));
      BoardClient own(server.process.port());
      // Each number below 10000 is handed out once. Each thread takes one number too many before
      // it stops, so the counter ends at 10004.
      for (int n; (n = next++) < kMutations;) {
        const std::string replay = mutate(base, rng);
        // A damaged replay may no longer be UTF-8, and dump would throw on it by default; with
        // replace, such bytes go out as U+FFFD.
        std::string body =
            json{{"player", key}, {"name", "Fuzz"}, {"ticket", ticket["ticket"]}, {"replay", replay}}.dump(
                -1, ' ', false, json::error_handler_t::replace);
        if (rng() % 10 == 0) body = damagedBody(body, rng);
        const Reply r = own.postRaw("/api/v1/rounds", body);
        // Taken only after the answer is in, so that the requests themselves overlap. It guards
        // statuses and wrong.
        const std::lock_guard lock(mutex);
        ++statuses[r.status];
        // && binds before ||, so an answer is wrong if its status is neither 201 nor 4xx, or if it
        // is not 201 and has no reason. Status 0, no answer at all, counts as wrong too.
        if (!(r.status == 201 || (r.status >= 400 && r.status < 500)) ||
            !r.body.contains("reason") && r.status != 201) {
          // No more than ten are kept, so the count in the failure message stops at ten as well.
          if (wrong.size() < 10)
            wrong.push_back(std::to_string(r.status) + " " + r.text + " for: " + replay.substr(0, 200));
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  for (const auto& [status, count] : statuses) std::printf("status %d: %d\n", status, count);
  // The message is built only when the check fails, so front() is not called on an empty vector.
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong answers, the first: " << wrong.front();
  EXPECT_TRUE(server.process.running());
  EXPECT_EQ(server.client.get("/healthz").status, 200);
}

}  // namespace
}  // namespace servertest
