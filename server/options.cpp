/*
 * Turns the command line into a ServerOptions, starting from the struct's defaults and letting
 * each option overwrite its field, so the last of a repeated option wins. Parsing stops at the
 * first bad option, or at a request for help or the version, and the caller gets an exit code in
 * place of options. The database and verifier paths are worked out only after the loop, and only
 * if nothing named them.
 */
#include "options.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/replay.h"

namespace board {

namespace {

namespace fs = std::filesystem;

// The defaults quoted here are plain text, while the real ones are set in ServerOptions,
// VerifierLimits and parseOptions. Change both together.
constexpr const char* kUsage = R"(usage: tunnel-gunner-server [options]

The Tunnel Gunner world board: a round's time goes on it only after the
server has played the round's replay itself and reached the same win.

  --listen HOST:PORT             where to take requests (default 127.0.0.1:8787)
  --db URL                       an SQLite file, or postgresql://USER@HOST:PORT/DB
                                 (default $XDG_DATA_HOME/tunnel-gunner-server/boards.db)
  --site DIR                     also serve the browser build's files at /
  --workers N                    verifications at once (default: cores - 1)
  --verifier PROGRAM             the game that plays the replays (default: the
                                 tunnel-gunner beside this program)
  --verify-cpu-seconds N         processor time of one verification (default 20)
  --verify-wall-seconds N        wall-clock time of one verification (default 40)
  --verify-memory-mb N           address space of one verification, 0 for none (default 512)
  --submissions-per-minute N     rounds a player key, and an address, may send (default 6)
  --tickets-per-minute N         tickets likewise (default 6); 0 lifts either limit
  --trust-proxy ADDRESS          take the client's address from X-Forwarded-For
                                 when the request comes from this reverse proxy
  --help, --version
)";

// Twelve characters at most keep strtoll far from overflow, and the check on `end` refuses
// trailing text such as "80x". `out` is written only on success.
bool wholeNumber(const std::string& text, long long low, long long high, long long& out) {
  if (text.empty() || text.size() > 12) return false;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (*end != '\0' || v < low || v > high) return false;
  out = v;
  return true;
}

// An empty variable counts as unset. With HOME=/home/a and no XDG_DATA_HOME the result is
// /home/a/.local/share/tunnel-gunner-server/boards.db; with neither, the path is relative to the
// working directory.
std::string defaultDatabase() {
  fs::path data;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    data = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    data = fs::path(home) / ".local" / "share";
  } else {
    data = ".";
  }
  return (data / "tunnel-gunner-server" / "boards.db").string();
}

// Follows Linux's link to the running executable, so the result doesn't depend on the working
// directory or on how the program was called. If the link can't be read, the bare name is
// returned.
std::string besideThisProgram(const std::string& name) {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? name : (self.parent_path() / name).string();
}

}  // namespace

std::optional<ServerOptions> parseOptions(int argc, char** argv, int& exitCode) {
  ServerOptions o;
  // hardware_concurrency may return 0 when the count is unknown; that gives -1 here, which the max
  // raises to 1. Eight cores give 7 workers.
  o.workers = std::max(1, static_cast<int>(std::thread::hardware_concurrency()) - 1);
#ifdef TG_NO_ADDRESS_LIMIT
  // Set before the loop, so it changes only the default: --verify-memory-mb can still put a limit
  // back.
  o.limits.memoryMegabytes = 0;
#endif
  // Returns the empty result itself, so a failing branch can report and leave in one statement.
  auto bad = [&](const std::string& why) -> std::optional<ServerOptions> {
    std::fprintf(stderr, "tunnel-gunner-server: %s (see --help)\n", why.c_str());
    exitCode = 2;
    return std::nullopt;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      exitCode = 0;
      return std::nullopt;
    }
    if (arg == "--version") {
      std::printf("tunnel-gunner-server %s\n", eng::kGameVersion);
      exitCode = 0;
      return std::nullopt;
    }
    // Every option from here on takes a value, which the next lines consume. An unknown word at
    // the very end also stops here, hence the double wording.
    if (i + 1 >= argc) return bad("unknown option or missing value: " + arg);
    const std::string value = argv[++i];
    long long n = 0;
    if (arg == "--listen") {
      // Splits at the last colon, since an IPv6 host has colons of its own: "[::1]:8787" gives
      // "[::1]" and 8787. Port 0 is allowed and makes the server pick a free one.
      const auto colon = value.rfind(':');
      if (colon == std::string::npos || colon == 0 || !wholeNumber(value.substr(colon + 1), 0, 65535, n)) {
        return bad("--listen wants HOST:PORT");
      }
      o.host = value.substr(0, colon);
      // The brackets only set the address apart from the port, so "[::1]" is kept as "::1".
      if (o.host.size() > 2 && o.host.front() == '[' && o.host.back() == ']')
        o.host = o.host.substr(1, o.host.size() - 2);
      o.port = static_cast<int>(n);
    } else if (arg == "--db") {
      if (value.empty()) return bad("--db wants a file or a postgresql:// URL");
      o.database = value;
    } else if (arg == "--site") {
      if (!fs::is_directory(value)) return bad("--site: " + value + " is not a folder");
      o.site = value;
    } else if (arg == "--workers") {
      if (!wholeNumber(value, 1, 256, n)) return bad("--workers wants 1 to 256");
      o.workers = static_cast<int>(n);
    } else if (arg == "--verifier") {
      if (access(value.c_str(), X_OK) != 0) return bad("--verifier: " + value + " is not a program");
      // Made absolute so that it names the same file whatever the working directory is later.
      o.verifier = fs::absolute(value).string();
    } else if (arg == "--verify-cpu-seconds" && wholeNumber(value, 1, 3600, n)) {
      // The range check is part of the condition, here and in the numeric options below. A value
      // of 0 for this option therefore matches no branch and ends in the last else, which reports
      // it.
      o.limits.cpuSeconds = n;
    } else if (arg == "--verify-wall-seconds" && wholeNumber(value, 1, 3600, n)) {
      o.limits.wallSeconds = n;
    } else if (arg == "--verify-memory-mb" && wholeNumber(value, 0, 1 << 20, n)) {
      o.limits.memoryMegabytes = n;
    } else if (arg == "--submissions-per-minute" && wholeNumber(value, 0, 1000000, n)) {
      o.submissionsPerMinute = static_cast<double>(n);
    } else if (arg == "--tickets-per-minute" && wholeNumber(value, 0, 1000000, n)) {
      o.ticketsPerMinute = static_cast<double>(n);
    } else if (arg == "--trust-proxy") {
      o.trustedProxy = value;
    } else {
      return bad("unknown option or bad value: " + arg + " " + value);
    }
  }
  // Filled in last, so the environment and the executable's path are consulted only when no option
  // gave a value.
  if (o.database.empty()) o.database = defaultDatabase();
  if (o.verifier.empty()) o.verifier = besideThisProgram("tunnel-gunner");
  return o;
}

}  // namespace board
