// Players as the world board knows them: a random key the game makes, of
// which only a hash is kept, and the alias that key was the first to use.
#pragma once
#include <optional>
#include <string>

namespace board {

// 32 hex digits (128 bits), either case.
bool isPlayerKey(const std::string& text);
// What the database keeps of a key: its SHA-256, in hex. Keys are read in
// lower case, so the two cases of one key are one player.
std::string keyHash(const std::string& key);
// The alias trimmed of outer spaces, if it then is 1 to 16 letters, digits,
// spaces and "-_." (letters and digits of ASCII).
std::optional<std::string> cleanAlias(const std::string& text);
// SHA-256 in hex.
std::string sha256Hex(const std::string& data);
// `bytes` random bytes from the system's generator, in hex.
std::string randomHex(int bytes);
// A random whole number in [0, bound).
long long randomBelow(long long bound);

}  // namespace board
