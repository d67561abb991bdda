/*
 * Starts child processes through one posix_spawn helper and collects their exit status. runProgram
 * waits for its program to end; ServerProcess lets the system pick a port, reads it from the
 * server's first output line and leaves the later output to a background thread. stop and killHard
 * both wait for the child and set pid_ to -1, after which either does nothing.
 */
#include "processes.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace servertest {

namespace {

// The pointers lead into args, which must outlive them unchanged; exec needs the null at the end.
std::vector<char*> pointers(std::vector<std::string>& args) {
  std::vector<char*> out;
  out.reserve(args.size() + 1);
  for (auto& a : args) out.push_back(a.data());
  out.push_back(nullptr);
  return out;
}

pid_t spawn(std::vector<std::string> argv, int stdoutFd, const std::string& errFile,
            const std::vector<std::string>& moreEnv = {}) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
  // Appending keeps writers that opened the same file separately from overwriting each other.
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  pid_t pid = -1;
  std::vector<char*> args = pointers(argv);
  // The additions go first because getenv finds the first match, so a given TMPDIR wins over the
  // inherited one.
  std::vector<std::string> env = moreEnv;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  std::vector<char*> envp = pointers(env);
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

}  // namespace

int runProgram(const std::vector<std::string>& argv, const std::string& outputFile) {
  const int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  const pid_t pid = spawn(argv, out, outputFile);
  close(out);
  if (pid < 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  // -1 stands for a program ended by a signal as well as for one that could not start.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ServerProcess::ServerProcess(std::vector<std::string> extraArgs, const std::string& logFile) {
  std::vector<std::string> argv = {TG_SERVER, "--listen", "127.0.0.1:0"};
  argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
  int ends[2];
  // Close-on-exec keeps both ends out of other children; the copy made on descriptor 1 stays open
  // in the server.
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  // Its verifications' folders go beside its log, in the test's own folder,
  // so that a server killed in the middle leaves none behind in /tmp.
  pid_ = spawn(argv, ends[1], logFile, {"TMPDIR=" + std::filesystem::path(logFile).parent_path().string()});
  // While this process held a write end, the reader would not see the end of the output.
  close(ends[1]);
  if (pid_ < 0) throw std::runtime_error("cannot start " + argv[0]);
  // The first line names the port; the rest of the log goes to the file.
  FILE* out = fdopen(ends[0], "r");
  // Waits for a full line or for the server's exit, which leaves line empty.
  char line[512] = "";
  if (std::fgets(line, sizeof line, out))
    std::sscanf(line, "tunnel-gunner-server: listening on http://127.0.0.1:%d", &port_);
  // Without a reader the pipe would fill and block the server. The captures are copies because the
  // thread outlives this constructor.
  std::thread([out, logFile] {
    FILE* log = std::fopen(logFile.c_str(), "a");
    char buf[512];
    while (std::fgets(buf, sizeof buf, out)) {
      if (log) std::fputs(buf, log), std::fflush(log);
    }
    if (log) std::fclose(log);
    std::fclose(out);
  }).detach();
  if (port_ == 0) {
    // The destructor does not run when a constructor throws, so the child is ended here.
    killHard();
    throw std::runtime_error("the server did not start: " + std::string(line) + " (see " + logFile + ")");
  }
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0) stop();
}

// waitpid gives 0 only while the child has not ended.
bool ServerProcess::running() { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

int ServerProcess::stop() {
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ServerProcess::killHard() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace servertest
