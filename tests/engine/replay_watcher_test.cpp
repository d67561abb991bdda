// The leaderboard's play mark: the replay file is checked at the press, the
// child gets the very file checked, and every child is reaped.
#include "engine/replay_watcher.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine_fixture.h"

namespace enginetest {
namespace {

namespace fs = std::filesystem;

class Watcher : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / "tg-engine-tests" /
          (std::string("watcher-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
           std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Stands in for the game: copies the replay it was handed, as --replay FILE.
    std::ofstream(dir / "game") << "#!/bin/sh\ncat \"$2\" > \"$0.watched\"\n";
    fs::permissions(dir / "game", fs::perms::owner_all);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Waits for the child to end and reaps it as the window's frames do.
  void reapWhenDone(eng::ReplayWatcher& watcher) {
    for (int i = 0; i < 500 && watcher.watching(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      watcher.reap();
    }
  }
  fs::path dir;
};

TEST_F(Watcher, AFileSwappedForAFifoIsRefusedAtThePressAndTheNextPressPlays) {
  eng::ReplayWatcher watcher((dir / "game").string());
  const fs::path replay = dir / "entry.replay";
  ASSERT_EQ(mkfifo(replay.c_str(), 0644), 0);  // no writer: a child opening it would block for ever
  testing::internal::CaptureStdout();
  EXPECT_FALSE(watcher.watch(replay.string()));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("not a regular file"), std::string::npos);
  EXPECT_FALSE(watcher.watching());

  fs::remove(replay);
  std::ofstream(replay) << "the round\n";
  ASSERT_TRUE(watcher.watch(replay.string()));
  reapWhenDone(watcher);
  EXPECT_FALSE(watcher.watching()) << "the child ended and was reaped";
  std::ifstream watched(dir / "game.watched");
  std::string line;
  std::getline(watched, line);
  EXPECT_EQ(line, "the round") << "the child read the file checked at the press";
}

TEST_F(Watcher, OneReplayAtATimeAndNoChildIsLeftUnreaped) {
  std::ofstream(dir / "slow") << "#!/bin/sh\nsleep 0.3\n";
  fs::permissions(dir / "slow", fs::perms::owner_all);
  eng::ReplayWatcher watcher((dir / "slow").string());
  std::ofstream(dir / "a.replay") << "a\n";
  ASSERT_TRUE(watcher.watch((dir / "a.replay").string()));
  EXPECT_FALSE(watcher.watch((dir / "a.replay").string())) << "the first is still being watched";
  reapWhenDone(watcher);
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "no child of ours is left, ended or not";
  EXPECT_TRUE(watcher.watch((dir / "a.replay").string()));
  reapWhenDone(watcher);
}

}  // namespace
}  // namespace enginetest
