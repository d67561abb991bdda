#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/boot.h"
#include "engine/launch.h"

namespace battletest {
namespace {

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One scripted round of the Easy level: aim, hold fire, dodge once, pause and
// continue. Everything the player would see must come out the same every run.
std::string playRound(const std::filesystem::path& dir) {
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "input.txt") << "4200 touch began 430 300\n"
                                      "4300 touch moved 425 300\n"
                                      "4400 touch moved 420 300\n"
                                      "4500 touch ended 420 300\n"
                                      "4600 touch began 50 295 1\n"
                                      "24000 touch began 430 300\n"
                                      "24100 touch moved 300 300\n"
                                      "24200 touch ended 300 300\n"
                                      "30000 touch began 460 10\n"
                                      "30100 touch ended 460 10\n"
                                      "33000 touch began 175 173\n"
                                      "33100 touch ended 175 173\n"
                                      "60000 touch ended 50 295 1\n";
  eng::LaunchOptions o;
  o.headless = true;
  o.startScene = "level1";
  o.dataDir = (dir / "data").string();
  o.inputFile = (dir / "input.txt").string();
  o.runFor = 61000;
  o.dumps = {{61000, (dir / "end.json").string()}};
  o.eventsFile = (dir / "events.txt").string();
  EXPECT_EQ(eng::runHeadless(o, game::boot), 0);
  return slurp(dir / "end.json") + slurp(dir / "events.txt");
}

TEST(Determinism, AScriptedRoundPlaysTheSameEveryTime) {
  // One folder per process: builds of other checkouts run the same tests at the same time.
  const auto base = std::filesystem::temp_directory_path() / ("tg-determinism-" + std::to_string(getpid()));
  const std::string first = playRound(base / "one");
  const std::string second = playRound(base / "two");
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first.find("\"killCount\""), std::string::npos);
  EXPECT_EQ(first, second);
  std::filesystem::remove_all(base);
}

}  // namespace
}  // namespace battletest
