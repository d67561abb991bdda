// Rounds for the server tests: the tests' good player's winning round,
// recorded headless on the wall clock of a ticket, and its changed copies.
#pragma once
#include <filesystem>
#include <string>

namespace servertest {

// Records the good player's round of `level` ("level1" or "level2") with the
// spawners seeded from `wallclock`; the replay file's text.
std::string recordGoodRound(const std::filesystem::path& dir, const std::string& level, long long wallclock);

// The replay with one line replaced: the first line starting with `prefix`
// becomes `line`.
std::string withLine(const std::string& replay, const std::string& prefix, const std::string& line);
// The replay's line that starts with `prefix`.
std::string lineOf(const std::string& replay, const std::string& prefix);

std::string readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const std::string& text);

// A fresh temporary folder, removed at the end.
class TempFolder {
public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

}  // namespace servertest
