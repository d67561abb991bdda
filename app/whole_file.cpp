#include "app/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace game {

namespace {

namespace fs = std::filesystem;

std::string lastError() { return std::strerror(errno); }

// Writes all of `text` to `fd`, syncs it and closes it; "" or why not.
std::string writeAndClose(int fd, const std::string& text) {
  std::string why;
  for (std::size_t done = 0; done < text.size() && why.empty();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) why = n < 0 ? lastError() : "nothing written";
    if (n > 0) done += std::size_t(n);
  }
  if (why.empty() && ::fsync(fd) != 0) why = lastError();
  if (::close(fd) != 0 && why.empty()) why = lastError();
  return why;
}

// The rename itself reaches the disk with its folder.
void syncFolder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string writeWholeFile(const fs::path& file, const std::string& text) {
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  const fs::file_status target = fs::status(file, ec);
  if (fs::exists(target) && !fs::is_regular_file(target)) return "it is not a regular file";
  const fs::path partial = file.string() + ".partial";
  fs::remove(partial, ec);  // whatever was left there, a FIFO included, is not opened
  const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return lastError();
  std::string why = writeAndClose(fd, text);
  if (why.empty() && std::rename(partial.c_str(), file.c_str()) != 0) why = lastError();
  if (!why.empty()) {
    fs::remove(partial, ec);
    return why;
  }
  syncFolder(file.parent_path());
  return "";
}

}  // namespace game
