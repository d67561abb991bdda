// The replay file's records: only a whole replay reads back.
#include "engine/replay_format.h"

#include <gtest/gtest.h>

namespace {

const std::string kWhole =
    "tunnel-gunner replay 1\n"
    "version 1.1.0\n"
    "level level1\n"
    "wallclock 1798091957\n"
    "size 960 640\n"
    "start 142 frame\n"
    "9366 key space down\n"
    "16233 touch began 430 300 0\n"
    "end 1350\n"
    "outcome running 40 330 58\n";

// The text up to and including the line that starts with `word`.
std::string upTo(const std::string& word) {
  // The line break put before the word ties it to the start of a line, and the 1 added steps over
  // that break. A word that is not found gives npos, which plus 1 is 0, so the first line comes
  // back.
  const auto at = kWhole.find("\n" + word) + 1;
  return kWhole.substr(0, kWhole.find('\n', at) + 1);
}

// Reads the text into fields and writes it again; the last check wants the very same text, so a
// field lost on the way shows even if it is not checked by itself.
TEST(ReplayFormat, AWholeReplayReadsBackAsItWasWritten) {
  eng::Replay replay;
  std::string error;
  ASSERT_TRUE(eng::parseReplay(kWhole, replay, error)) << error;
  EXPECT_EQ(replay.level, "level1");
  EXPECT_EQ(replay.startFrame, 142);
  EXPECT_TRUE(replay.startedInFrame);
  EXPECT_EQ(replay.input.size(), 2u);
  EXPECT_EQ(replay.endFrame, 1350);
  EXPECT_EQ(replay.outcome, (eng::RoundOutcome{"running", 40, 330, 58}));
  EXPECT_EQ(eng::formatReplay(replay), kWhole);
}

TEST(ReplayFormat, AReplayCutAnywhereIsNotWhole) {
  const struct {
    const char* where;
    std::string text;
  } cuts[] = {
      {"right after its end line", upTo("end")},
      {"inside its outcome line", upTo("end") + "outcome running 40"},
      {"after its header", upTo("start")},
      {"inside its header", upTo("level")},
  };
  // Each cut gets a fresh error, so it cannot pass on the message of the one before.
  for (const auto& cut : cuts) {
    eng::Replay replay;
    std::string error;
    EXPECT_FALSE(eng::parseReplay(cut.text, replay, error)) << cut.where;
    EXPECT_FALSE(error.empty()) << cut.where;
  }
}

}  // namespace
