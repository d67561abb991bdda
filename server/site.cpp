#include "site.h"

#include <zlib.h>

#include <map>
#include <mutex>

namespace board {

namespace {

// httplib compresses text, scripts and JSON itself, on every request (a
// body compressed here would be compressed twice); the game's WebAssembly
// and data file it sends as they are, and they are most of the download.
// Those are compressed once and kept.
class GzipCache {
public:
  const std::string& gzipped(const std::string& path, const std::string& body) {
    const std::lock_guard lock(mutex_);
    auto it = kept_.find(path);
    if (it == kept_.end() || it->second.size != body.size() || it->second.hash != std::hash<std::string>{}(body)) {
      it = kept_.insert_or_assign(path, Kept{body.size(), std::hash<std::string>{}(body), compress(body)}).first;
    }
    return it->second.gzip;
  }

private:
  struct Kept {
    std::size_t size;
    std::size_t hash;
    std::string gzip;
  };
  static std::string compress(const std::string& body) {
    z_stream z{};
    // 15 + 16: a gzip wrapper rather than zlib's own.
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, body.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    z.avail_in = static_cast<uInt>(body.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
  }
  std::mutex mutex_;
  std::map<std::string, Kept> kept_;
};

bool takesGzip(const httplib::Request& req) {
  return req.get_header_value("Accept-Encoding").find("gzip") != std::string::npos;
}

}  // namespace

void serveSite(httplib::Server& server, const std::string& folder) {
  static GzipCache cache;
  server.set_mount_point("/", folder);
  server.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
  server.set_file_extension_and_mimetype_mapping("data", "application/octet-stream");
  server.set_file_request_handler([](const httplib::Request& req, httplib::Response& res) {
    // The files keep their names from build to build, and the page, its
    // script and its WebAssembly must come from one build: the browser asks
    // each time, and a file it has already costs a 304.
    const std::string tag = "\"" + std::to_string(std::hash<std::string>{}(res.body)) + "\"";
    res.set_header("Cache-Control", "no-cache");
    res.set_header("ETag", tag);
    res.set_header("Vary", "Accept-Encoding");
    if (req.get_header_value("If-None-Match") == tag) {
      res.status = 304;
      res.body.clear();
      return;
    }
    const bool binary = req.path.ends_with(".wasm") || req.path.ends_with(".data");
    if (binary && takesGzip(req) && !res.body.empty()) {
      const std::string type = res.get_header_value("Content-Type");
      const std::string& gzip = cache.gzipped(req.path, res.body);
      res.set_content(gzip, type.c_str());
      res.set_header("Content-Encoding", "gzip");
    }
  });
}

}  // namespace board
