/*
 * Checks and normalises what players send, and makes the hashes and random values the server needs
 * with OpenSSL. A key should pass isPlayerKey before it goes to keyHash, which doesn't check its
 * form. When OpenSSL reports a failure the functions throw, so no caller goes on with an unfilled
 * buffer.
 */
#include "players.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <vector>

namespace board {

namespace {

constexpr std::size_t kKeyDigits = 32, kAliasLongest = 16;

// High half first and two digits for each byte, so 0x0a becomes "0a" and the length is always
// twice the size.
std::string hex(const unsigned char* data, std::size_t size) {
  static const char* const digits = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

std::vector<unsigned char> randomBytes(std::size_t size) {
  std::vector<unsigned char> bytes(size);
  if (RAND_bytes(bytes.data(), static_cast<int>(size)) != 1) throw std::runtime_error("no random bytes");
  return bytes;
}

// The cast matters because isalnum is undefined for negative values, which bytes above 127 can be
// in a plain char.
bool aliasCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '-' || c == '_' || c == '.';
}

}  // namespace

bool isPlayerKey(const std::string& text) {
  return text.size() == kKeyDigits &&
         std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

std::string keyHash(const std::string& key) {
  std::string lower = key;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  return sha256Hex(lower);
}

std::optional<std::string> cleanAlias(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  // The length is checked after trimming and inner spaces stay: "  Al B " starts at 2, ends at 5
  // and gives the four characters "Al B".
  const std::string alias = text.substr(first, text.find_last_not_of(' ') - first + 1);
  if (alias.size() > kAliasLongest || !std::all_of(alias.begin(), alias.end(), aliasCharacter)) return std::nullopt;
  return alias;
}

std::string sha256Hex(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 failed");
  }
  return hex(digest, size);
}

std::string randomHex(int bytes) {
  const std::vector<unsigned char> b = randomBytes(static_cast<std::size_t>(bytes));
  return hex(b.data(), b.size());
}

// Eight random bytes are folded into an unsigned number and reduced by the remainder, so 1000 with
// bound 300 gives 100. The bound must be above zero.
long long randomBelow(long long bound) {
  unsigned long long value = 0;
  for (unsigned char byte : randomBytes(sizeof value)) value = value << 8 | byte;
  return static_cast<long long>(value % static_cast<unsigned long long>(bound));
}

}  // namespace board
