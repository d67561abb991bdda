/*
 * Collects named values in the order they were set, turning each into JSON text on the way in
 * through `raw`.
 */
#pragma once
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace eng {

// Named values a scene shows to the headless driver's dump, kept as JSON text.
class StateDump {
public:
  // Numbers show ten significant digits.
  void set(const std::string& name, double v) {
    // JSON has no way to write NaN or infinity.
    if (!std::isfinite(v)) return raw(name, "null");
    raw(name, shown(v));
  }
  static std::string shown(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
  }
  void set(const std::string& name, int v) { raw(name, std::to_string(v)); }
  void set(const std::string& name, long long v) { raw(name, std::to_string(v)); }
  void set(const std::string& name, bool v) { raw(name, v ? "true" : "false"); }
  void set(const std::string& name, const std::string& v) { raw(name, quote(v)); }
  // Without this overload a string literal would convert to bool and show as true.
  void set(const std::string& name, const char* v) { raw(name, quote(v)); }
  // `json` is stored as it stands, so it must already be valid JSON; a repeated name adds a second
  // entry.
  void raw(const std::string& name, std::string json) { values_.emplace_back(name, std::move(json)); }
  const std::vector<std::pair<std::string, std::string>>& values() const { return values_; }

  static std::string quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += c;
      } else if (static_cast<unsigned char>(c) < 0x20) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", c);
        out += buf;
      } else {
        out += c;
      }
    }
    return out + "\"";
  }

private:
  std::vector<std::pair<std::string, std::string>> values_;
};

}  // namespace eng
