/*
 * Writes by length, needing no terminator, and flushes after each line.
 */
#include "log.h"

#include <cstdio>

namespace eng {

void log(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace eng
