/*
 * Plays a scripted round in the headless game binary to get a genuine replay text, and reads or
 * edits such texts line by line. recordGoodRound leaves the script, save folder, log and replay in
 * the caller's folder, so a TempFolder passed in has to outlive the call.
 */
#include "rounds.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "processes.h"
#include "scripted_players.h"

namespace servertest {

namespace fs = std::filesystem;

std::string recordGoodRound(const fs::path& dir, const std::string& level, long long wallclock) {
  // He wins Easy at about game second 165 and Hard a little after 200.
  const eng::Ms length = level == "level2" ? 235000 : 200000;
  // The tag joins both arguments, such as "level1-1767225600", so rounds for different levels or
  // wall clocks can share one folder.
  const std::string tag = level + "-" + std::to_string(wallclock);
  writeFile(dir / (tag + ".input"), battletest::goodPlayerScript({0, 480, 320}, length));
  fs::create_directories(dir / (tag + "-save"));
  const fs::path replay = dir / (tag + ".replay");
  const int status = runProgram(
      {TG_BINARY, "--headless", "--start-scene", level, "--run-for", std::to_string(length), "--size", "960x640",
       "--data-dir", (dir / (tag + "-save")).string(), "--input", (dir / (tag + ".input")).string(), "--record",
       replay.string(), "--wallclock", std::to_string(wallclock)},
      (dir / (tag + ".log")).string());
  if (status != 0) throw std::runtime_error("recording the good round failed: " + readFile(dir / (tag + ".log")));
  return readFile(replay);
}

std::string withLine(const std::string& replay, const std::string& prefix, const std::string& line) {
  std::istringstream in(replay);
  std::string out, l;
  bool replaced = false;
  while (std::getline(in, l)) {
    if (!replaced && l.starts_with(prefix)) {
      l = line;
      replaced = true;
    }
    // getline drops the newline, so each line gets one back, even a last line that had none.
    out += l + "\n";
  }
  return out;
}

std::string lineOf(const std::string& replay, const std::string& prefix) {
  std::istringstream in(replay);
  std::string l;
  while (std::getline(in, l)) {
    if (l.starts_with(prefix)) return l;
  }
  // No match gives an empty string, not an error.
  return "";
}

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

TempFolder::TempFolder() {
  std::string pattern = (fs::temp_directory_path() / "board-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, hence the mutable buffer.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

}  // namespace servertest
