// A PostgreSQL server of Debian's package for the tests: a new cluster in a
// temporary folder on a free port, run by a user who is not root (PostgreSQL
// refuses root), removed at the end.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace servertest {

class PostgresCluster {
public:
  PostgresCluster();
  ~PostgresCluster();
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  bool started() const { return started_; }
  const std::string& why() const { return why_; }
  // A new, empty database and its URL.
  std::string newDatabase();

private:
  std::vector<std::string> asOwner(std::vector<std::string> argv) const;

  std::filesystem::path dir_;
  int port_ = 0;
  int databases_ = 0;
  bool started_ = false;
  std::string why_;
};

// The one cluster of this test program, started on first use.
PostgresCluster& postgres();

}  // namespace servertest
