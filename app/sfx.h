#pragma once
#include <string>
#include <vector>

#include "engine/audio.h"

namespace game {

// The menu's music sits under the bank's sounds, so that a button tap and the
// fire crackers are heard over it.
inline constexpr double kMenuMusicGain = 0.3;

// The shared sound bank: loaded the first time a scene needs it and kept for
// the rest of the run, so every scene plays the same sounds.
class Sfx {
public:
  // Key, file and the sound's gain in the mix, in the order the bank loads
  // them. The gains balance the sounds so that the crowded moments of a
  // round (held shots over the footsteps, the yelling and the music) do not
  // clip, while the shots, the blasts and the taps stand out.
  struct Entry {
    const char* key;
    const char* file;
    double gain;
    bool music = false;  // streamed as it plays, the one music at a time
  };
  static const std::vector<Entry>& table();

  explicit Sfx(eng::Audio& audio, const std::string& assetDir);
  eng::SoundId operator[](const std::string& key) const;

private:
  std::vector<std::pair<std::string, eng::SoundId>> sounds_;
};

}  // namespace game
