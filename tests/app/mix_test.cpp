#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "app/sfx.h"
#include "engine/audio.h"

namespace {

namespace fs = std::filesystem;

// The real mixer writing to a file through SDL's disk audio driver, which
// plays at the pace of a sound card: 44.1 kHz, 16-bit stereo.
class RecordedMix {
public:
  explicit RecordedMix(const fs::path& file) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    audio = eng::makeMixerAudio(nullptr);
  }
  std::unique_ptr<eng::Audio> audio;
};

std::vector<std::int16_t> samples(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::int16_t> out;
  std::int16_t s = 0;
  while (in.read(reinterpret_cast<char*>(&s), sizeof s)) out.push_back(s);
  return out;
}

long clipped(const std::vector<std::int16_t>& mix) {
  long n = 0;
  for (std::int16_t s : mix) n += s >= 32767 || s <= -32768;
  return n;
}

std::int16_t peak(const std::vector<std::int16_t>& mix, std::size_t from = 0) {
  int p = 0;
  for (std::size_t i = from; i < mix.size(); ++i) p = std::max(p, std::abs(int(mix[i])));
  return std::int16_t(std::min(p, 32767));
}

void wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The crowded stretch of a round: the music, the yelling and the footsteps
// loop while the fire button is held (a gunshot every 100 ms), a carrier's
// bomb and a sonic boom go off and the warlord laughs over it.
TEST(Mix, ACrowdedMomentOfARoundHasNoClippedSample) {
  // One folder per process: builds of other checkouts run the same tests at the same time.
  const fs::path file = fs::temp_directory_path() / ("tg-mix-crowded-" + std::to_string(getpid()) + ".raw");
  {
    RecordedMix mix(file);
    game::Sfx bank(*mix.audio, TG_ASSET_DIR);
    eng::Audio& a = *mix.audio;
    a.play(bank["Background"], true);
    a.play(bank["Monsterpanting"], true);
    a.play(bank["StartingMOnSound"], false);
    for (int i = 0; i < 40; ++i) {
      if (i % 10 == 0) a.play(bank["Monsterfoots"], false);
      if (i == 5) a.play(bank["BombSound"], false);
      if (i == 12) a.play(bank["BombSoundTwo"], false);
      if (i == 20) a.play(bank["laugh"], false);
      if (i == 25) a.play(bank["BirdSound"], false);
      a.play(bank["Shooting"], false);
      wait(100);
    }
  }
  const auto mix = samples(file);
  fs::remove(file);
  ASSERT_GT(mix.size(), 44100U * 2 * 3) << "at least three seconds were recorded";
  EXPECT_EQ(clipped(mix), 0) << "peak " << peak(mix);
}

// Root mean square of `count` samples from `from`, in dB below full scale.
double levelDb(const std::vector<std::int16_t>& mix, std::size_t from, std::size_t count) {
  double sum = 0;
  const std::size_t end = std::min(mix.size(), from + count);
  for (std::size_t i = from; i < end; ++i) sum += double(mix[i]) * mix[i];
  return 10 * std::log10(sum / double(std::max<std::size_t>(1, end - from)) / (32768.0 * 32768.0) + 1e-12);
}

std::vector<std::int16_t> record(const std::string& name, const std::function<void(eng::Audio&, game::Sfx&)>& play) {
  const fs::path file = fs::temp_directory_path() / ("tg-mix-" + name + "-" + std::to_string(getpid()) + ".raw");
  {
    RecordedMix mix(file);
    game::Sfx bank(*mix.audio, TG_ASSET_DIR);
    play(*mix.audio, bank);
  }
  auto out = samples(file);
  fs::remove(file);
  return out;
}

// A shot is heard as a shot, not as a click under the bed of the round: its
// first 50 ms stand at least 6 dB above the music with the crowd's loop.
TEST(Mix, TheGunshotStandsAboveTheMusicAndTheCrowd) {
  const auto bed = record("bed", [](eng::Audio& a, game::Sfx& bank) {
    a.play(bank["Background"], true);
    a.play(bank["Monsterpanting"], true);
    wait(2500);
  });
  const auto shot = record("shot", [](eng::Audio& a, game::Sfx& bank) {
    wait(200);
    a.play(bank["Shooting"], false);
    wait(600);
  });
  constexpr std::size_t kRate = 44100 * 2;  // stereo samples a second
  ASSERT_GT(bed.size(), kRate * 2);
  std::size_t onset = 0;
  while (onset < shot.size() && std::abs(int(shot[onset])) < 300) ++onset;
  ASSERT_LT(onset, shot.size()) << "the shot was heard";
  const double shotDb = levelDb(shot, onset, kRate / 20);
  const double bedDb = levelDb(bed, kRate / 2, kRate * 3 / 2);
  EXPECT_GE(shotDb - bedDb, 6) << "shot " << shotDb << " dB, music and crowd " << bedDb << " dB";
}

// The music streams from its file: it sounds until its scene's sounds end,
// and the sound switch silences it like the rest.
TEST(Mix, TheMusicEndsWithItsOwnerAndFollowsTheSoundSwitch) {
  const std::string music = std::string(TG_ASSET_DIR) + "/sounds/clash defaint.mp3";
  const fs::path played = fs::temp_directory_path() / ("tg-mix-music-" + std::to_string(getpid()) + ".raw");
  const fs::path muted = fs::temp_directory_path() / ("tg-mix-muted-" + std::to_string(getpid()) + ".raw");
  {
    RecordedMix mix(played);
    eng::Audio& a = *mix.audio;
    a.setOwner(7);
    a.play(a.loadMusic("music", music, 0.3), true);
    wait(800);
    a.stopOwner(7);
    wait(600);
  }
  {
    RecordedMix mix(muted);
    eng::Audio& a = *mix.audio;
    a.setMasterVolume(0);
    a.play(a.loadMusic("music", music, 0.3), true);
    wait(600);
  }
  const auto withMusic = samples(played), withoutSound = samples(muted);
  fs::remove(played);
  fs::remove(muted);
  const std::size_t tail = 44100 * 2 / 4;  // the last quarter second
  ASSERT_GT(withMusic.size(), 44100U * 2) << "at least a second was recorded";
  EXPECT_GT(peak(std::vector(withMusic.begin(), withMusic.end() - tail)), 1000) << "the music played";
  EXPECT_EQ(peak(withMusic, withMusic.size() - tail), 0) << "and ended with its owner";
  ASSERT_GT(withoutSound.size(), 44100U) << "half a second was recorded";
  EXPECT_EQ(peak(withoutSound), 0) << "the sound switch is off";
}

}  // namespace
