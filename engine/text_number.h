#pragma once
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <string>

namespace eng {

// Reads the whole of `s` as a number; false when anything else is in it.
template <typename T>
bool readNumber(const std::string& s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// The browser build's standard library has no from_chars for floating point.
inline bool readNumber(const std::string& s, double& out) {
  if (s.empty() || std::isspace(static_cast<unsigned char>(s[0]))) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size();
}

}  // namespace eng
