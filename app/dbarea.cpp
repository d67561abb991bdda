/*
 * Opens the save database, reads its rows as optional text and updates the row with id 1. The
 * constructor collects a reason in `why`: none marks the store persistent, while any other leads
 * to an in-memory database, on which the same statements run. The start-up creates the table,
 * selects, and seeds only when no row was read, since each seeding inserts another row. Stored
 * values are compared as numbers through `asNumber`.
 */
#include "app/dbarea.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/log.h"

namespace game {

namespace {

// Why the file at `path` cannot hold the save row, or empty when it can.
std::string unusable(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A missing file is usable, because the open below creates it.
  if (!fs::exists(path, ec)) return "";
  if (fs::is_directory(path, ec)) return "it is a directory";
  return "";
}

sqlite3* openInMemory() {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  return db;
}

}  // namespace

DbArea::DbArea(const std::string& documentsFolder) {
  std::string why;
  const auto path = std::filesystem::path(documentsFolder) / kFileName;
  std::error_code ec;
  if (!std::filesystem::is_directory(documentsFolder, ec)) {
    why = "the documents folder cannot be made";
  } else if (why = unusable(path); why.empty()) {
    // An empty file is an empty database, as when a first start was cut off
    // before it wrote its table: it holds nothing to lose, so the save starts anew.
    if (std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) == 0) {
      eng::log("save store: " + path.string() + " was empty; starting a new save");
    }
    // Garbage bytes open fine; SQLite refuses them at the first read, and we leave them alone.
    const bool opened =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    // SQLite can open a write-protected file read-only although read-write was asked for, so a
    // successful open is not proof enough.
    if (opened && sqlite3_db_readonly(db, "main") == 1) {
      why = "it is read-only";
    } else if (!opened ||
               sqlite3_exec(db, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr) != SQLITE_OK) {
      why = sqlite3_errmsg(db);
    }
  }
  if (why.empty()) {
    persistent_ = true;
    return;
  }
  // A failed open can still leave a handle to close; `why` already holds its own copy of the error
  // message.
  if (db) sqlite3_close(db);
  eng::log("save store: cannot use " + path.string() + " (" + why + "); playing on without saving");
  db = openInMemory();
}

DbArea::~DbArea() {
  if (db) sqlite3_close(db);
}

void DbArea::exec(const std::string& sql) { sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }

std::vector<Row> DbArea::select(const std::string& sql) {
  std::vector<Row> rows;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return rows;
  while (sqlite3_step(st) == SQLITE_ROW) {
    Row row;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      // SQL NULL comes as a null pointer and is kept as no value, apart from empty text. Other
      // text is copied here because the next step invalidates the pointer.
      const unsigned char* text = sqlite3_column_text(st, i);
      row[sqlite3_column_name(st, i)] =
          text ? std::optional<std::string>(reinterpret_cast<const char*>(text)) : std::nullopt;
    }
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(st);
  return rows;
}

void DbArea::CreatingDbOne() {
  eng::log(kCreate);
  exec(kCreate);
}

void DbArea::CreatingDb() { exec(kSeed); }

void DbArea::storeNewTime(long long clockSeconds) {
  exec("UPDATE savedata SET newtime = '" + finalTime(clockSeconds) + "' WHERE id =1;");
}

void DbArea::storeBestTime(long long clockSeconds) {
  exec("UPDATE savedata SET besttime = '" + finalTime(clockSeconds) + "' WHERE id =1;");
}

void DbArea::storeMusicGate(bool on) {
  exec(std::string("UPDATE savedata SET musicgate = '") + (on ? "1" : "0") + "' WHERE id =1;");
}

bool DbArea::recordWin(long long clockSeconds, const std::optional<std::string>& bestTimeRead) {
  storeNewTime(clockSeconds);
  // Both sides are in minutes: a stored "200" gives way to 90 s, which is 1.5, but an equal time
  // replaces nothing. A missing or non-numeric best counts as 0, so no time of zero or more beats
  // it.
  if (!(asNumber(bestTimeRead) > asNumber(finalTime(clockSeconds)))) return false;
  storeBestTime(clockSeconds);
  return true;
}

std::string finalTime(long long clockSeconds) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%6.2f", double(clockSeconds) / 60.0);
  return buf;
}

bool isNumber(const std::optional<std::string>& value) {
  if (!value) return false;
  const char* s = value->c_str();
  char* end = nullptr;
  errno = 0;
  std::strtod(s, &end);
  // Nothing was parsed, as with empty text. Otherwise the rest may only be blanks: "  1.50" passes
  // and "12a" does not.
  if (end == s) return false;
  while (*end == ' ' || *end == '\t' || *end == '\n') ++end;
  return *end == '\0';
}

double asNumber(const std::optional<std::string>& value) {
  return isNumber(value) ? std::strtod(value->c_str(), nullptr) : 0.0;
}

// The test is numeric, so "0.0" also switches the sound off, while a missing value or plain words
// leave it on.
bool musicGateOn(const std::optional<std::string>& value) { return !(isNumber(value) && asNumber(value) == 0); }

}  // namespace game
