#pragma once
#include <string_view>

namespace eng {

// Diagnostics: plain lines on standard output, with no levels and no storage.
void log(std::string_view line);

}  // namespace eng
