// The server's command line.
#pragma once
#include <optional>
#include <string>

#include "verifier.h"

namespace board {

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 8787;
  std::string database;  // an SQLite file, or a postgresql:// URL
  std::string site;      // the browser build's folder, served at /
  int workers = 1;
  std::string verifier;  // the game that plays the replays
  VerifierLimits limits;
  double submissionsPerMinute = 6, ticketsPerMinute = 6;
  std::string trustedProxy;  // whose X-Forwarded-For names the client
};

// Reads the options; on --help or --version prints and sets `exitCode` to
// 0, on a bad option prints why and sets it to 2.
std::optional<ServerOptions> parseOptions(int argc, char** argv, int& exitCode);

}  // namespace board
