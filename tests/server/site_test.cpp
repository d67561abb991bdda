// The browser build's files served beside the board.
#include <gtest/gtest.h>
#include <httplib.h>

#include "board_server.h"

namespace servertest {
namespace {

TEST(Site, TheBrowserBuildIsServedWithItsTypesGzipAndRevalidation) {
  TempFolder dir;
  const auto site = dir.path() / "site";
  std::filesystem::create_directories(site);
  // The length is given because the text starts with a zero byte, at which a plain C string would
  // end.
  std::string wasm("\0asm", 4);
  // 120004 bytes of one repeated word, which gzip can shrink far below the tenth asked for further
  // down.
  for (int i = 0; i < 20000; ++i) wasm += "tunnel";
  writeFile(site / "index.html", "<!doctype html><title>Tunnel Gunner</title>");
  writeFile(site / "game.js", "console.log('tunnel gunner');");
  writeFile(site / "game.wasm", wasm);
  std::vector<std::string> args = kNoLimits;
  args.insert(args.end(), {"--site", site.string()});
  BoardServer server((dir.path() / "boards.db").string(), dir.path() / "server.log", args);

  httplib::Client plain("127.0.0.1", server.process.port());
  // Leaves bodies as they were sent; otherwise the client would unpack the gzip answer and its
  // size would show nothing.
  plain.set_decompress(false);
  const auto page = plain.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html");
  EXPECT_EQ(page->get_header_value("Cache-Control"), "no-cache");
  EXPECT_EQ(plain.Get("/game.js")->get_header_value("Content-Type"), "text/javascript");
  const auto raw = plain.Get("/game.wasm");
  EXPECT_EQ(raw->get_header_value("Content-Type"), "application/wasm");
  // An absent header reads as an empty string, so this says that the file came unpacked.
  EXPECT_EQ(raw->get_header_value("Content-Encoding"), "");
  EXPECT_EQ(raw->body, wasm);

  const auto zipped = plain.Get("/game.wasm", {{"Accept-Encoding", "gzip, deflate"}});
  EXPECT_EQ(zipped->get_header_value("Content-Encoding"), "gzip");
  EXPECT_LT(zipped->body.size(), wasm.size() / 10);
  // This client keeps the default and unpacks the body, which shows that the gzip data gives back
  // the same file.
  httplib::Client browser("127.0.0.1", server.process.port());
  EXPECT_EQ(browser.Get("/game.wasm", {{"Accept-Encoding", "gzip"}})->body, wasm);

  const std::string tag = raw->get_header_value("ETag");
  ASSERT_FALSE(tag.empty());
  EXPECT_EQ(plain.Get("/game.wasm", {{"If-None-Match", tag}})->status, 304);
  // Changed while the server runs: the old tag must stop matching without a restart.
  writeFile(site / "game.wasm", wasm + "rebuilt");
  EXPECT_EQ(plain.Get("/game.wasm", {{"If-None-Match", tag}})->status, 200);

  // The board beside it, and nothing outside the folder.
  EXPECT_EQ(plain.Get("/api/v1/boards/easy")->status, 200);
  // The path of the server's own database, one folder above the site.
  EXPECT_EQ(plain.Get("/../boards.db")->status, 404);
}

}  // namespace
}  // namespace servertest
