#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/audio.h"

namespace game {

// The shared sound bank: loaded the first time a scene needs it and kept for
// the rest of the run, so every scene plays the same sounds.
class Sfx {
public:
  // Key and file, in the order the bank loads them.
  static const std::vector<std::pair<const char*, const char*>>& table();

  explicit Sfx(eng::Audio& audio, const std::string& assetDir);
  eng::SoundId operator[](const std::string& key) const;

private:
  std::vector<std::pair<std::string, eng::SoundId>> sounds_;
};

}  // namespace game
