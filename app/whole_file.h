#pragma once
#include <filesystem>
#include <string>

namespace game {

// Writes `text` to `file` whole or not at all: into FILE.partial first, synced
// to the disk and closed (a full disk often fails only there), then renamed
// over `file`. On any failure the earlier `file` stays as it was and the
// partial one is removed. A `file` that exists and is not a regular file (a
// device, a FIFO, a folder) is never replaced. Returns why it failed, or "".
std::string writeWholeFile(const std::filesystem::path& file, const std::string& text);

}  // namespace game
