// The browser build's static files at /, beside the board: the right types,
// gzip where the browser takes it, and cache headers.
#pragma once
#include <httplib.h>

#include <string>

namespace board {

void serveSite(httplib::Server& server, const std::string& folder);

}  // namespace board
