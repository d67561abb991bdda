#include <gtest/gtest.h>

#include "app/board_settings.h"

namespace game {
namespace {

TEST(BoardName, TakesWhatTheBoardTakesAndNothingElse) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Gunner-0042", "Gunner-0042"},
      {"  Ann B. ", "Ann B."},
      {"a_b-c.d", "a_b-c.d"},
      {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
      {"ABCDEFGHIJKLMNOPQ", ""},
      {"", ""},
      {"    ", ""},
      {"Ann;DROP", ""},
      {"Zoë", ""},
  };
  for (const auto& [typed, taken] : cases) EXPECT_EQ(boardName(typed), taken) << typed;
}

}  // namespace
}  // namespace game
