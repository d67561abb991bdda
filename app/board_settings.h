#pragma once
#include <filesystem>
#include <string>

namespace game {

// The world board's settings, in the file "settings" of the save folder
// (beside the save file, never in it): a `board URL` line, the player's
// `name NAME` and a `named` line once the player has chosen it (a name made
// for the player is kept without one). No board line: the game stays offline.
struct BoardSettings {
  std::string boardUrl;
  std::string name;
  bool named = false;
};
BoardSettings readBoardSettings(const std::filesystem::path& folder);
// Keeps the settings whole (the file is written anew); "" when it could, else why not.
std::string writeBoardSettings(const std::filesystem::path& folder, const BoardSettings& settings);

// The player's key: 128 random bits as 32 hex digits, made on first use and
// kept in "player.key" of the save folder, readable by the player only. It
// is a secret: never printed, never in a replay. Empty when it can be
// neither read nor made.
std::string playerKey(const std::filesystem::path& folder);

// The name as the board takes it: the outer spaces trimmed; "" when it is
// empty, longer than 16 characters or holds anything but letters, digits,
// spaces and "-_.".
inline constexpr std::size_t kLongestBoardName = 16;
std::string boardName(const std::string& typed);
// Whether a board name may hold the character: a letter, a digit, a space or one of "-_.".
bool boardNameCharacter(char c);

// The name a player starts with: "Gunner-" and four random digits.
std::string defaultPlayerName();

}  // namespace game
