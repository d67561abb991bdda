// Programs the server tests start: the server itself, PostgreSQL, the game.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace servertest {

// Runs a program to its end (no shell); its exit status, or -1.
int runProgram(const std::vector<std::string>& argv, const std::string& outputFile = "/dev/null");

// A tunnel-gunner-server on a free port of 127.0.0.1, stopped with SIGTERM
// when it goes.
class ServerProcess {
public:
  explicit ServerProcess(std::vector<std::string> extraArgs, const std::string& logFile);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  bool running();
  // SIGTERM, and the exit status it ended with.
  int stop();
  void killHard();

private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace servertest
