/*
 * Runs a throwaway PostgreSQL cluster by calling initdb and pg_ctl as child processes. When a step
 * of the constructor fails, it puts the reason in why_ and returns with started_ still false, so
 * callers check started() before they ask for a database. The destructor cleans up after a
 * half-finished start too.
 */
#include "postgres_cluster.h"

#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <pqxx/pqxx>

#include "processes.h"

namespace servertest {

namespace {

namespace fs = std::filesystem;

// The user PostgreSQL runs as when the tests run as root.
constexpr const char* kClusterUser = "nobody";

int freePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  // Port 0 lets the system choose, and getsockname reads the choice back. The socket is closed
  // before the return so that PostgreSQL can bind the port.
  const bool bound = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                     getsockname(s, reinterpret_cast<sockaddr*>(&a), &size) == 0;
  close(s);
  return bound ? ntohs(a.sin_port) : 0;
}

std::string url(int port, const std::string& database) {
  return "postgresql://board@127.0.0.1:" + std::to_string(port) + "/" + database;
}

}  // namespace

std::vector<std::string> PostgresCluster::asOwner(std::vector<std::string> argv) const {
  if (geteuid() != 0) return argv;
  // The "--" ends runuser's own options, so that those after it go to the program.
  argv.insert(argv.begin(), {"/usr/sbin/runuser", "-u", kClusterUser, "--"});
  return argv;
}

PostgresCluster::PostgresCluster() {
  const fs::path bin = PG_BIN;
  if (!fs::exists(bin / "initdb")) {
    why_ = "no PostgreSQL in " + bin.string() + " (./setup installs it)";
    return;
  }
  std::string pattern = (fs::temp_directory_path() / "board-postgres-XXXXXX").string();
  // mkdtemp writes the final name over the X's in place.
  if (!mkdtemp(pattern.data())) {
    why_ = "no temporary folder";
    return;
  }
  dir_ = pattern;
  // mkdtemp opens the folder to its owner alone, so initdb, run as the other user, could not write
  // there without this.
  if (geteuid() == 0) {
    const passwd* user = getpwnam(kClusterUser);
    if (!user || chown(dir_.c_str(), user->pw_uid, user->pw_gid) != 0) {
      why_ = std::string("cannot give the cluster's folder to ") + kClusterUser;
      return;
    }
  }
  const std::string log = (dir_ / "setup.log").string();
  if (runProgram(asOwner({(bin / "initdb").string(), "-D", (dir_ / "data").string(), "-U", "board", "--auth=trust",
                          "-E", "UTF8", "--no-sync"}),
                 "/dev/null") != 0) {
    why_ = "initdb failed";
    return;
  }
  port_ = freePort();
  if (port_ == 0) {
    why_ = "no free port";
    return;
  }
  // -k puts the Unix socket in the cluster's own folder, since the default folder may not be
  // writable for this user.
  const std::string settings = "-p " + std::to_string(port_) + " -k " + dir_.string() +
                               " -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200";
  // -w waits until the server is ready, so newDatabase can connect straight away.
  if (runProgram(asOwner({(bin / "pg_ctl").string(), "-D", (dir_ / "data").string(), "-l",
                          (dir_ / "data" / "server.log").string(), "-o", settings, "-w", "start"}),
                 "/dev/null") != 0) {
    why_ = "pg_ctl start failed (see " + (dir_ / "data" / "server.log").string() + ")";
    return;
  }
  started_ = true;
}

PostgresCluster::~PostgresCluster() {
  if (started_) {
    // Waits for the server to end before its files are removed.
    runProgram(asOwner(
        {(fs::path(PG_BIN) / "pg_ctl").string(), "-D", (dir_ / "data").string(), "-m", "immediate", "-w", "stop"}));
  }
  std::error_code ec;
  if (!dir_.empty()) fs::remove_all(dir_, ec);
}

std::string PostgresCluster::newDatabase() {
  const std::string name = "board" + std::to_string(++databases_);
  pqxx::connection admin(url(port_, "postgres"));
  // CREATE DATABASE cannot run inside a transaction block.
  pqxx::nontransaction(admin).exec("CREATE DATABASE " + name);
  return url(port_, name);
}

PostgresCluster& postgres() {
  static PostgresCluster cluster;
  return cluster;
}

}  // namespace servertest
