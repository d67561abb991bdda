#include "engine/assets.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace enginetest {
namespace {

class AssetsTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void writePng(const std::string& file, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(IMG_SavePNG(s, (dir / file).c_str()), 0);
    SDL_FreeSurface(s);
  }
  // A folder of each test's own: the tests of this file run at the same time as processes of their own.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("tg-assets-test-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
       std::to_string(::getpid()));
};

TEST_F(AssetsTest, ImagesMeasureHalfTheirPixelsAndDecodeIntoTheCallersHands) {
  writePng("wide.png", 60, 20);
  eng::Assets assets(dir.string());
  EXPECT_EQ(assets.imageSize("wide.png").w, 30);
  EXPECT_EQ(assets.imageSize("wide.png").h, 10);
  SDL_Surface* first = assets.decode("wide.png");
  SDL_Surface* second = assets.decode("wide.png");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second) << "nothing decoded is kept";
  EXPECT_EQ(first->w, 60);
  SDL_FreeSurface(first);
  SDL_FreeSurface(second);
}

// Missing, empty and not-an-image files measure 0 x 0 and decode to nothing.
TEST_F(AssetsTest, UnreadableImagesMeasureNothing) {
  std::ofstream(dir / "empty.png");
  std::ofstream(dir / "text.png") << "not a picture at all, only words";
  eng::Assets assets(dir.string());
  for (const char* file : {"missing.png", "empty.png", "text.png"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(assets.imageSize(file).w, 0);
    EXPECT_EQ(assets.imageSize(file).h, 0);
    EXPECT_EQ(assets.decode(file), nullptr);
  }
}

// Decoded side by side, handed over in order: more files than decoders, and
// an unreadable one among them, which is reported and measures nothing.
TEST_F(AssetsTest, DecodingSeveralHandsEachOverInOrder) {
  std::vector<std::string> files;
  for (int i = 1; i <= 9; ++i) {
    files.push_back("p" + std::to_string(i) + ".png");
    if (i != 5) writePng(files.back(), 10 * i, 4);
  }
  eng::Assets assets(dir.string());
  std::vector<std::string> order;
  assets.decodeEach(files, [&](const std::string& file, SDL_Surface* s) {
    order.push_back(file);
    const int i = int(order.size());
    EXPECT_EQ(s ? s->w : 0, i == 5 ? 0 : 10 * i) << file;
    SDL_FreeSurface(s);
  });
  EXPECT_EQ(order, files);
  EXPECT_EQ(assets.imageSize("p5.png").w, 0);
  EXPECT_EQ(assets.imageSize("p9.png").w, 45);
}

}  // namespace
}  // namespace enginetest
