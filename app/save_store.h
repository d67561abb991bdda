#pragma once
#include <functional>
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
// When the file cannot be written (a read-only file, folder or mount, a full
// disk, a lock held by another program for longer than the busy timeout) or
// holds something the game cannot keep up to date (damage, a table of another
// shape, a row whose id is not 1), the store says so in one line, copies what
// it could read of the row into memory and plays on from there; the player's
// file is never written again in that run. Faults of writing are found when a
// write fails; the others at the start, by reading.
//
// The local leaderboards live in the same file and share its fate: their
// writes go through this store (see `stage`), so they wait for a lock as the
// row does, move to memory with it, and a win's entry and row are written in
// one transaction.
class SaveStore {
public:
  static constexpr const char* kFileName = "DuvaziDBA.db";
  static constexpr const char* kCreate =
      "CREATE TABLE IF NOT EXISTS savedata (id INTEGER PRIMARY KEY ,dblock ,totalscore ,newtime,besttime,starrate,"
      "lives,levelnumber,goldbars,livesstore,playinglevel,appratelock,musicgate,tourggt);";
  static constexpr const char* kInsertFirstRow =
      "INSERT INTO savedata VALUES (NULL, '1','0','0','200','0','6','1','5800','460','0','0','1','1'); ";
  static constexpr const char* kSelect = "SELECT * FROM savedata";
  static constexpr const char* kClearTour = "UPDATE savedata SET tourggt = '0' WHERE id =1;";
  // The columns of `savedata`, in table order.
  static constexpr const char* kColumns[] = {"id",           "dblock",      "totalscore",  "newtime",  "besttime",
                                             "starrate",     "lives",       "levelnumber", "goldbars", "livesstore",
                                             "playinglevel", "appratelock", "musicgate",   "tourggt"};
  // How much of each stored value is read: the game's own never exceed a few bytes.
  static constexpr int kLongestValue = 64;
  // How long a write waits for another program's lock on the file.
  static constexpr int kBusyTimeoutMs = 2000;

  // Where the save lives: in its file, or (for a folder thrown away after
  // the run) in memory from the start, the file's row only read, nothing
  // ever written to the disk and nothing said about it.
  enum class Keeping { InFile, InMemory };

  // Opens (creating if missing) the file in `documentsFolder`.
  explicit SaveStore(const std::string& documentsFolder, Keeping keeping = Keeping::InFile);
  ~SaveStore();
  SaveStore(const SaveStore&) = delete;
  SaveStore& operator=(const SaveStore&) = delete;

  sqlite3* db = nullptr;
  bool persistent() const { return persistent_; }

  void createTable();
  void insertFirstRow();

  // A write that goes with the next statement of the store: it runs just
  // before it, or inside the transaction of a win (`recordWin`). It returns
  // false when the file failed it; the store then moves to memory and runs it
  // again there.
  using Write = std::function<bool(sqlite3* db)>;
  void stage(Write write);
  // Runs the staged writes now.
  void flush();

  // Runs a statement. A failure moves the save into memory (with one line)
  // and runs it there, so the run goes on as if it had worked.
  void exec(const std::string& sql);
  // The last row a select returns (a save has one), each value cut to
  // kLongestValue bytes; empty when there is none.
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
  // Why the open file cannot be kept, found by reading; empty when it can.
  std::string startUpFault();
  // Says why, copies the last row that can be read into an in-memory save and
  // closes the file.
  void moveToMemory(const std::string& path, const std::string& why);
  // Copies the last row that can be read, and the boards, into an in-memory
  // save and closes the file; false when there was no row.
  bool copyIntoMemory();
  // Runs `sql` on the handle as it is; false when it failed.
  bool run(const std::string& sql);
  // Runs `writes` on the handle as it is; false when the file failed one.
  bool runAll(const std::vector<Write>& writes);

  bool persistent_ = false;
  std::string path_;
  std::vector<Write> staged_;
};

// A stored best time the game can compare with: a positive finite number.
bool isUsableTime(const std::optional<std::string>& value);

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
