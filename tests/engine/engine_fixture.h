#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace enginetest {

// An empty folder that stands in for the asset folder: every image measures 0 x 0.
inline std::string emptyAssetDir() {
  const auto dir = std::filesystem::temp_directory_path() / "tg-engine-tests" / "assets";
  std::filesystem::create_directories(dir);
  return dir.string();
}

inline eng::Engine::Options quietOptions() { return {.assetDir = emptyAssetDir(), .silent = true}; }

// A silent engine and a few helpers to drive its clock.
class EngineTest : public ::testing::Test {
protected:
  eng::Engine engine{quietOptions()};

  eng::Ms now() const { return engine.clock.now(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame();
  }
  // A record of what happened, stamped with the time it happened at.
  std::vector<std::string> log;
  void note(const std::string& what) { log.push_back(std::to_string(now()) + " " + what); }
};

}  // namespace enginetest
