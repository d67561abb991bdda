// Mutated replays, thousands of them: each is refused with a reason or read
// as a replay within the game's bounds, and those read play without a fault
// (the sanitizer build is where this lane earns its keep: ./check runs it
// there with TG_REPLAY_FUZZ_CASES=5200).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/boot.h"
#include "battle/scripted_players.h"
#include "engine/replay.h"
#include "random_player.h"

namespace {

namespace fs = std::filesystem;
using randomplay::envNumber;

std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Numbers a hostile file would try, beside the ones it holds.
const char* const kHostileNumbers[] = {"0",      "-1",   "2147483648", "9223372036854775807", "-9223372036854775808",
                                       "9e99",   "nan",  "-0",         "3000000000000000",    "2592001",
                                       "1e-300", "0x10", "+5",         "253402300800",        "99999999999999999999"};
const char* const kWords[] = {"touch", "key",  "pad",   "resize", "release", "end", "outcome", "start",
                              "level", "size", "began", "moved",  "down",    "won", "frame",   "boot"};

// One of the ways a file gets damaged or forged, applied to `text`.
std::string mutate(const std::string& text, std::mt19937& random) {
  auto pick = [&random](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  std::vector<std::string> lines = linesOf(text);
  if (lines.empty()) return "\x01";
  std::string& line = lines[pick(lines.size())];
  switch (pick(8)) {
    case 0:  // a byte changed
      if (!line.empty()) line[pick(line.size())] = char(pick(256));
      break;
    case 1:  // a line lost
      lines.erase(lines.begin() + std::ptrdiff_t(pick(lines.size())));
      break;
    case 2:  // a line twice
      lines.insert(lines.begin() + std::ptrdiff_t(pick(lines.size())), line);
      break;
    case 3:  // two lines swapped
      std::swap(line, lines[pick(lines.size())]);
      break;
    case 4: {  // a number replaced
      std::istringstream words(line);
      std::vector<std::string> parts;
      for (std::string w; words >> w;) parts.push_back(w);
      if (parts.empty()) break;
      parts[pick(parts.size())] = kHostileNumbers[pick(std::size(kHostileNumbers))];
      line.clear();
      for (const std::string& p : parts) line += (line.empty() ? "" : " ") + p;
      break;
    }
    case 5:  // cut anywhere
      return joined(lines).substr(0, pick(text.size() + 1));
    case 6: {  // a line of junk
      std::string junk(pick(40), ' ');
      for (char& c : junk) c = char(pick(256));
      lines.insert(lines.begin() + std::ptrdiff_t(pick(lines.size())), junk);
      break;
    }
    default: {  // a word of the format where another belongs
      const auto space = line.find(' ');
      line = std::string(kWords[pick(std::size(kWords))]) + (space == std::string::npos ? "" : line.substr(space));
      break;
    }
  }
  return joined(lines);
}

TEST(ReplayFuzz, AMutatedReplayIsRefusedOrReadWithinBoundsAndPlays) {
  const unsigned seed = unsigned(envNumber("TG_REPLAY_FUZZ_SEED", std::random_device{}()));
  const long long cases = envNumber("TG_REPLAY_FUZZ_CASES", 400);
  const long long mostPlayed = envNumber("TG_REPLAY_FUZZ_PLAYS", cases / 50);
  std::printf("replay fuzz: seed %u, %lld cases, up to %lld played (replay with TG_REPLAY_FUZZ_SEED=%u)\n", seed, cases,
              mostPlayed, seed);
  std::fflush(stdout);
  SCOPED_TRACE("TG_REPLAY_FUZZ_SEED=" + std::to_string(seed));
  const fs::path dir = fs::temp_directory_path() / "tg-shell-tests" / ("replay-fuzz-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "save");

  // The round every mutation starts from: half a minute of the good player on Easy.
  std::ofstream(dir / "good.txt") << battletest::goodPlayerScript({0, 480, 320}, 30000);
  eng::LaunchOptions record;
  std::string error;
  ASSERT_TRUE(eng::parseLaunchOptions(
      {"--headless", "--start-scene", "level1", "--run-for", "30000", "--data-dir", (dir / "save").string(), "--input",
       (dir / "good.txt").string(), "--record", (dir / "good.replay").string()},
      record, error))
      << error;
  ASSERT_EQ(eng::runHeadless(record, game::boot), 0);
  const std::string good = read(dir / "good.replay");
  eng::Replay parsed;
  ASSERT_TRUE(eng::parseReplay(good, parsed, error)) << error;

  std::mt19937 random(seed);
  long long read = 0, played = 0;
  for (long long i = 0; i < cases; ++i) {
    std::string text = good;
    for (int n = 1 + int(random() % 3); n > 0; --n) text = mutate(text, random);
    eng::Replay replay;
    error.clear();
    if (!eng::parseReplay(text, replay, error)) {
      EXPECT_FALSE(error.empty()) << "case " << i;
      EXPECT_LT(error.size(), 200u) << "case " << i << ": " << error;
      continue;
    }
    ++read;
    EXPECT_LE(replay.endFrame, 2592000) << "case " << i;
    EXPECT_LE(replay.wallclockBase, eng::kLatestWallclock) << "case " << i;
    eng::Replay again;
    EXPECT_TRUE(eng::parseReplay(eng::formatReplay(replay), again, error)) << "case " << i << ": " << error;
    // Play the short ones: a forged end a day away would only cost time.
    if (played >= mostPlayed || replay.endFrame - replay.startFrame > 40 * 30) continue;
    ++played;
    std::ofstream(dir / "case.replay", std::ios::binary) << text;
    eng::LaunchOptions play;
    ASSERT_TRUE(eng::parseLaunchOptions({"--headless", "--replay", (dir / "case.replay").string()}, play, error));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = eng::runReplayHeadless(play, game::boot);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(status == 0 || status == 1 || status == 2) << "case " << i << ": status " << status;
  }
  std::printf("replay fuzz: %lld of %lld read as replays, %lld played\n", read, cases, played);
  fs::remove_all(dir);
}

}  // namespace
