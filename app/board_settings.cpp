/*
 * Keeps the board settings and the player's key as small text files in one folder, and checks or
 * makes up player names. Settings are read line by line and written back from the struct, so lines
 * the reader does not know are lost at the next write. The key is returned as stored if it is well
 * formed; otherwise a new one is made and moved into place whole.
 */
#include "app/board_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "app/whole_file.h"

namespace game {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kKeyDigits = 32;
constexpr std::size_t kLongestSetting = 2048;

bool isKey(const std::string& s) {
  if (s.size() != kKeyDigits) return false;
  for (char c : s) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::string randomHex(std::size_t digits) {
  std::random_device device;  // the system's entropy source
  std::string out;
  const char* hex = "0123456789abcdef";
  while (out.size() < digits) {
    const unsigned bits = device();
    // Each draw gives up to eight digits, four bits apiece, so a 32-digit key takes four draws.
    for (int shift = 0; shift < 32 && out.size() < digits; shift += 4) out += hex[(bits >> shift) & 0xF];
  }
  return out;
}

}  // namespace

BoardSettings readBoardSettings(const fs::path& folder) {
  BoardSettings settings;
  std::ifstream in(folder / "settings");
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() > kLongestSetting) continue;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Of repeated lines the last one counts, and a line that matches none of the three forms is
    // ignored.
    if (line.starts_with("board ")) settings.boardUrl = line.substr(6);
    if (line.starts_with("name ")) settings.name = line.substr(5);
    if (line == "named") settings.named = true;
  }
  return settings;
}

std::string writeBoardSettings(const fs::path& folder, const BoardSettings& settings) {
  std::string text;
  if (!settings.boardUrl.empty()) text += "board " + settings.boardUrl + "\n";
  if (!settings.name.empty()) text += "name " + settings.name + "\n";
  if (settings.named) text += "named\n";
  return writeWholeFile(folder / "settings", text);
}

std::string playerKey(const fs::path& folder) {
  const fs::path file = folder / "player.key";
  {
    std::ifstream in(file);
    std::string key;
    // A missing file or a malformed key falls through to a new key, which replaces the file.
    if (in >> key && isKey(key)) return key;
  }
  const std::string key = randomHex(kKeyDigits);
  // Made readable by the player only, before a byte of the key is in it.
  const fs::path partial = file.string() + ".partial";
  const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return "";
  const std::string text = key + "\n";
  // A short write counts as a failure, and the sync comes before the rename so that the final name
  // does not go to unsynced data.
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  ::close(fd);
  std::error_code ec;
  // The comma runs the rename first and then tests `ec`.
  if (!written || (fs::rename(partial, file, ec), ec)) {
    fs::remove(partial, ec);
    return "";
  }
  return key;
}

std::string boardName(const std::string& typed) {
  const std::size_t first = typed.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  // For "  Al B " the first kept index is 2 and the last 5, so four characters remain: "Al B".
  const std::string name = typed.substr(first, typed.find_last_not_of(' ') - first + 1);
  if (name.size() > kLongestBoardName) return "";
  for (char c : name) {
    if (!boardNameCharacter(c)) return "";
  }
  return name;
}

bool boardNameCharacter(char c) {
  // ASCII only, whatever the locale says of the bytes of other letters.
  const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  return letter || (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '_' || c == '.';
}

std::string defaultPlayerName() {
  std::random_device device;
  char digits[8];
  // Padded to four digits, so 42 gives "0042".
  std::snprintf(digits, sizeof digits, "%04u", device() % 10000);
  return std::string("Gunner-") + digits;
}

}  // namespace game
