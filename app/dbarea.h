#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace game {

// A row as SQLite returns it: column name to text, NULL as no value.
using Row = std::map<std::string, std::optional<std::string>>;

// The save store: one SQLite file, "DuvaziDBA.db", holding the table
// `savedata` with a single row. `db` stays open for the life of the game.
//
// When the file cannot be used (no writable documents folder, a file that is
// not a database, a directory of that name, a read-only file) the store says so once and keeps
// the save row in memory for this run instead; the player's file is never
// touched.
class DbArea {
public:
  static constexpr const char* kFileName = "DuvaziDBA.db";
  static constexpr const char* kCreate =
      "CREATE TABLE IF NOT EXISTS savedata (id INTEGER PRIMARY KEY ,dblock ,totalscore ,newtime,besttime,starrate,"
      "lives,levelnumber,goldbars,livesstore,playinglevel,appratelock,musicgate,tourggt);";
  static constexpr const char* kSeed =
      "INSERT INTO savedata VALUES (NULL, '1','0','0','200','0','6','1','5800','460','0','0','1','1'); ";
  static constexpr const char* kSelect = "SELECT * FROM savedata";
  static constexpr const char* kClearTour = "UPDATE savedata SET tourggt = '0' WHERE id =1;";

  // Opens (creating if missing) the file in `documentsFolder`.
  explicit DbArea(const std::string& documentsFolder);
  ~DbArea();
  DbArea(const DbArea&) = delete;
  DbArea& operator=(const DbArea&) = delete;

  sqlite3* db = nullptr;
  bool persistent() const { return persistent_; }

  void CreatingDbOne();
  void CreatingDb();

  // Runs a statement; results and errors are not examined.
  void exec(const std::string& sql);
  std::vector<Row> select(const std::string& sql);

  // "UPDATE savedata SET newtime = '", the final time, "' WHERE id =1;" and
  // the same for besttime. The time is always the game's own formatted number.
  void storeNewTime(long long clockSeconds);
  void storeBestTime(long long clockSeconds);
  // The sound switch: "UPDATE savedata SET musicgate = '1' WHERE id =1;" when
  // on, '0' when off.
  void storeMusicGate(bool on);

  // A won round: stores the final time as the latest, and as the best when
  // the best time read at the start of the visit is strictly greater.
  // Returns whether the best time was replaced.
  bool recordWin(long long clockSeconds, const std::optional<std::string>& bestTimeRead);

private:
  bool persistent_ = false;
};

// The final time of a round: whole seconds / 60 formatted "%6.2f" (90 s is "  1.50").
std::string finalTime(long long clockSeconds);
// A stored value as a number, the way the game compares them ("  1.50" is 1.5;
// text that is not a number is 0).
double asNumber(const std::optional<std::string>& value);
// Whether a stored value is a number at all.
bool isNumber(const std::optional<std::string>& value);
// Whether a stored `musicgate` leaves the sound on: only "0" switches it off.
bool musicGateOn(const std::optional<std::string>& value);

}  // namespace game
