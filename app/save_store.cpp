#include "app/save_store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/score_table.h"
#include "engine/log.h"

namespace game {

namespace {

namespace fs = std::filesystem;

// Why the file at `path` cannot hold the save row, or empty when it can.
std::string unusable(const fs::path& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return "";
  if (fs::is_directory(path, ec)) return "it is a directory";
  return "";
}

sqlite3* openInMemory() {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  return db;
}

// Steps `st` to its end, keeping only the last row, each value cut short.
std::vector<Row> lastRow(sqlite3_stmt* st) {
  std::vector<Row> rows;
  while (sqlite3_step(st) == SQLITE_ROW) {
    Row row;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      const unsigned char* text = sqlite3_column_text(st, i);
      if (!text) {
        row[sqlite3_column_name(st, i)] = std::nullopt;
        continue;
      }
      const int bytes = std::min(sqlite3_column_bytes(st, i), SaveStore::kLongestValue);
      row[sqlite3_column_name(st, i)] = std::string(reinterpret_cast<const char*>(text), std::size_t(bytes));
    }
    rows.clear();
    rows.push_back(std::move(row));
  }
  return rows;
}

// The first text of a one-column statement's rows, or nothing when it fails.
std::optional<std::string> firstText(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  std::optional<std::string> out;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(st, 0);
    out = text ? reinterpret_cast<const char*>(text) : "";
  }
  sqlite3_finalize(st);
  return out;
}

}  // namespace

SaveStore::SaveStore(const std::string& documentsFolder, Keeping keeping) {
  std::string why;
  const auto path = fs::path(documentsFolder) / kFileName;
  path_ = path.string();
  std::error_code ec;
  if (keeping == Keeping::InMemory) {
    // A folder thrown away after the run: its row, if any, is only read.
    if (fs::is_regular_file(path, ec)) sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    copyIntoMemory();
    return;
  }
  if (!fs::is_directory(documentsFolder, ec)) {
    why = "the documents folder cannot be made";
  } else if (why = unusable(path); why.empty()) {
    // An empty file is an empty database, as when a first start was cut off
    // before it wrote its table: it holds nothing to lose, so the save starts anew.
    if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) == 0) {
      eng::log("save store: " + path.string() + " was empty; starting a new save");
    }
    // A file on a read-only mount cannot be opened for writing: read it anyway.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK &&
        fs::exists(path, ec)) {
      sqlite3_close(db);
      db = nullptr;
      sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    why = startUpFault();
  }
  if (why.empty()) {
    persistent_ = true;
    // Commits reach the file without waiting for the disk: the write-ahead
    // log keeps the file whole when the game is killed, and only a power cut
    // could lose the last commits. Checkpoints are left to the close.
    run("PRAGMA journal_mode=WAL;");
    run("PRAGMA synchronous=NORMAL;");
    run("PRAGMA wal_autocheckpoint=0;");
    return;
  }
  moveToMemory(path.string(), why);
}

std::string SaveStore::startUpFault() {
  // Garbage bytes open fine; SQLite refuses them at the first read, and we leave them alone.
  if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return sqlite3_errmsg(db);
  }
  if (sqlite3_db_readonly(db, "main") == 1) return "it is read-only";
  const fs::path folder = fs::path(path_).parent_path();
  // Writing needs a journal beside the file.
  if (access(folder.c_str(), W_OK | X_OK) != 0) return "its folder is read-only";
  if (auto check = firstText(db, "PRAGMA quick_check(1);"); !check || *check != "ok") return "it is damaged";
  std::vector<std::string> columns;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA table_info(savedata);", -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW)
      columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
  }
  sqlite3_finalize(st);
  if (!columns.empty() && !std::equal(columns.begin(), columns.end(), std::begin(kColumns), std::end(kColumns))) {
    return "its table savedata has other columns";
  }
  if (!columns.empty()) {
    const std::vector<Row> rows = select(kSelect);
    if (!rows.empty() && rows[0].at("id") != std::optional<std::string>("1")) return "its row is not row 1";
  }
  return "";
}

void SaveStore::moveToMemory(const std::string& path, const std::string& why) {
  if (!copyIntoMemory()) {
    eng::log("save store: cannot use " + path + " (" + why + "); playing on without saving");
    return;
  }
  eng::log("save store: cannot use " + path + " (" + why + "); playing on from its row without saving");
}

bool SaveStore::copyIntoMemory() {
  std::vector<Row> rows;
  sqlite3* memory = openInMemory();
  if (db) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr) == SQLITE_OK) rows = lastRow(st);
    sqlite3_finalize(st);
    copyBoards(db, memory);
    sqlite3_close(db);
  }
  persistent_ = false;
  db = memory;
  run(kCreate);
  if (rows.empty()) return false;
  // The row becomes row 1, so this run's updates reach it.
  std::string names = "id", marks = "1";
  std::vector<std::optional<std::string>> values;
  for (const char* column : kColumns) {
    auto it = rows[0].find(column);
    if (std::string(column) == "id" || it == rows[0].end()) continue;
    names += std::string(",") + column;
    marks += ",?";
    values.push_back(it->second);
  }
  sqlite3_stmt* st = nullptr;
  const std::string insert = "INSERT INTO savedata (" + names + ") VALUES (" + marks + ");";
  if (sqlite3_prepare_v2(db, insert.c_str(), -1, &st, nullptr) == SQLITE_OK) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (values[i]) {
        sqlite3_bind_text(st, int(i + 1), values[i]->c_str(), int(values[i]->size()), SQLITE_TRANSIENT);
      }
    }
    sqlite3_step(st);
  }
  sqlite3_finalize(st);
  return true;
}

SaveStore::~SaveStore() {
  flush();
  // The file is left as a plain one again, with everything in it: whoever
  // reads it next, on a read-only mount too, needs no log beside it.
  if (persistent_) run("PRAGMA journal_mode=DELETE;");
  if (db) sqlite3_close(db);
}

bool SaveStore::run(const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool SaveStore::runAll(const std::vector<Write>& writes) {
  return std::all_of(writes.begin(), writes.end(), [this](const Write& write) { return write(db); });
}

void SaveStore::stage(Write write) { staged_.push_back(std::move(write)); }

void SaveStore::flush() {
  if (staged_.empty()) return;
  const std::vector<Write> writes = std::move(staged_);
  staged_.clear();
  if (runAll(writes) || !persistent_) return;
  moveToMemory(path_, sqlite3_errmsg(db));
  runAll(writes);
}

void SaveStore::exec(const std::string& sql) {
  flush();
  if (run(sql) || !persistent_) return;
  const std::string why = sqlite3_errmsg(db);
  moveToMemory(path_, why);
  run(sql);
}

std::vector<Row> SaveStore::select(const std::string& sql) {
  flush();
  std::vector<Row> rows;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) rows = lastRow(st);
  sqlite3_finalize(st);
  return rows;
}

void SaveStore::createTable() {
  eng::log(kCreate);
  exec(kCreate);
}

void SaveStore::insertFirstRow() { exec(kInsertFirstRow); }

void SaveStore::storeNewTime(long long clockSeconds) {
  exec("UPDATE savedata SET newtime = '" + finalTime(clockSeconds) + "' WHERE id =1;");
}

void SaveStore::storeBestTime(long long clockSeconds) {
  exec("UPDATE savedata SET besttime = '" + finalTime(clockSeconds) + "' WHERE id =1;");
}

void SaveStore::storeMusicGate(bool on) {
  exec(std::string("UPDATE savedata SET musicgate = '") + (on ? "1" : "0") + "' WHERE id =1;");
}

bool SaveStore::recordWin(long long clockSeconds, const std::optional<std::string>& bestTimeRead) {
  // A stored best that is no time at all is replaced by the first real one.
  const bool replaces = !isUsableTime(bestTimeRead) || asNumber(bestTimeRead) > asNumber(finalTime(clockSeconds));
  // The row's times and the win's leaderboard entry, all or nothing: a kill
  // in between must neither lose the best time nor leave the board ahead of the row.
  const std::vector<Write> writes = std::move(staged_);
  staged_.clear();
  const auto writeWin = [&] {
    return runAll(writes) && run("UPDATE savedata SET newtime = '" + finalTime(clockSeconds) + "' WHERE id =1;") &&
           (!replaces || run("UPDATE savedata SET besttime = '" + finalTime(clockSeconds) + "' WHERE id =1;"));
  };
  if (persistent_) {
    if (run("BEGIN IMMEDIATE;") && writeWin() && run("COMMIT;")) return replaces;
    const std::string why = sqlite3_errmsg(db);
    run("ROLLBACK;");
    moveToMemory(path_, why);
  }
  writeWin();
  return replaces;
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
  if (end == s) return false;
  while (*end == ' ' || *end == '\t' || *end == '\n') ++end;
  return *end == '\0';
}

bool isUsableTime(const std::optional<std::string>& value) {
  if (!isNumber(value)) return false;
  const double v = std::strtod(value->c_str(), nullptr);
  return std::isfinite(v) && v > 0;
}

double asNumber(const std::optional<std::string>& value) {
  return isNumber(value) ? std::strtod(value->c_str(), nullptr) : 0.0;
}

bool musicGateOn(const std::optional<std::string>& value) { return !(isNumber(value) && asNumber(value) == 0); }

}  // namespace game
