#include "audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "event_log.h"
#include "log.h"

namespace eng {

namespace {

const char* loopWord(bool loop) { return loop ? "loop" : "once"; }

// Keys and channel numbers shared by both backends.
class AudioBase : public Audio {
public:
  explicit AudioBase(EventLog* log) : log_(log) {}
  int masterVolume() const override { return volume_; }

protected:
  void note(const std::string& line) {
    if (log_) log_->add(line);
  }
  // A scene that loads its sounds each time it is built gets the sound it
  // loaded before: the memory of a run stays bounded however often it returns.
  SoundId loadedBefore(const std::string& key, const std::string& path) const {
    auto it = loaded_.find({key, path});
    return it == loaded_.end() ? SoundId{} : it->second;
  }
  SoundId remember(const std::string& key, const std::string& path) {
    keys_.push_back(key);
    SoundId id{int(keys_.size())};
    loaded_[{key, path}] = id;
    return id;
  }
  std::string keyOf(SoundId id) const {
    return id.value > 0 && std::size_t(id.value) <= keys_.size() ? keys_[id.value - 1] : "?";
  }
  EventLog* log_;
  std::vector<std::string> keys_;
  std::map<std::pair<std::string, std::string>, SoundId> loaded_;
  int volume_ = 1;
};

class SilentAudio final : public AudioBase {
public:
  using Audio::load;
  using AudioBase::AudioBase;
  SoundId load(const std::string& key, const std::string& path, double /*gain*/) override {
    if (SoundId id = loadedBefore(key, path)) return id;
    return remember(key, path);
  }
  SoundId loadMusic(const std::string& key, const std::string& path, double gain) override {
    return load(key, path, gain);
  }
  Channel play(SoundId sound, bool loop) override {
    if (!sound) return {};
    Channel c{++lastChannel_};
    if (owner_) owners_[c.value] = owner_;
    note("sound play " + keyOf(sound) + " " + loopWord(loop) + " " + std::to_string(c.value));
    return c;
  }
  void stop(Channel channel) override {
    if (!channel) return;
    owners_.erase(channel.value);
    note("sound stop " + std::to_string(channel.value));
  }
  // Without a device no sound ever ends by itself: each one the owner played
  // and did not stop counts as still sounding.
  void stopOwner(OwnerId owner) override {
    std::string stopped;
    std::erase_if(owners_, [&](const auto& e) {
      if (e.second != owner) return false;
      stopped += " " + std::to_string(e.first);
      return true;
    });
    if (!stopped.empty()) note("hush" + stopped);
  }
  void setMasterVolume(int volume) override {
    volume_ = volume ? 1 : 0;
    note("volume " + std::to_string(volume_));
  }
  void setSuspended(bool suspended) override { note(suspended ? "sound suspend" : "sound resume"); }

private:
  std::int64_t lastChannel_ = 0;
  std::map<std::int64_t, OwnerId> owners_;  // by channel
};

// Mixer channels are reused; each keeps a generation count that the mixer
// bumps when a sound on it ends, so an old handle never stops a newer sound.
// The music has one count of its own.
constexpr int kMaxChannels = 256;
constexpr int kMusicChannel = -1;
std::array<std::atomic<std::uint32_t>, kMaxChannels> gGeneration{};
std::atomic<std::uint32_t> gMusicGeneration{0};
void onChannelFinished(int ch) {
  if (ch >= 0 && ch < kMaxChannels) gGeneration[ch].fetch_add(1);
}
void onMusicFinished() { gMusicGeneration.fetch_add(1); }

enum class Device { Sounding, Silent, None };

bool openMixer() { return Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0; }

// The default device, or else SDL's silent "dummy" driver put in place of the
// default one. (Shutting the audio subsystem down and up again for it would
// wait as long: a driver's shutdown waits out its device watcher's sleep.)
Device openDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Device::None;
  if (openMixer()) return Device::Sounding;
  if (SDL_AudioInit("dummy") == 0 && openMixer()) return Device::Silent;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return Device::None;
}

// The device opened ahead, on its own thread; only that thread touches the
// mixer until it is joined.
struct OpeningAhead {
  SDL_Thread* thread = nullptr;  // SDL's, which frees what SDL keeps for a thread when it ends
  Device device = Device::None;
  // What opened, or nothing when nothing was opened ahead.
  std::optional<Device> settle() {
    if (!thread) return std::nullopt;
    SDL_WaitThread(std::exchange(thread, nullptr), nullptr);
    return device;
  }
};
OpeningAhead gAhead;

bool readable(const std::string& path) {
  SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
  if (file) SDL_RWclose(file);
  return file != nullptr;
}

class MixerAudio final : public AudioBase {
public:
  explicit MixerAudio(EventLog* log) : AudioBase(log) {
    const std::optional<Device> ahead = gAhead.settle();
    Device device = ahead ? *ahead : openDevice();
    if (device != Device::Sounding) eng::log("no audio device, running silent");
    if (device == Device::None) {
      // No driver started at all: the silent one, by name.
      SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
      device = openDevice();
    }
    if (device == Device::None) return;
    open_ = true;
    Mix_Init(MIX_INIT_MP3);
    Mix_AllocateChannels(32);
    Mix_MasterVolume(fullVolume());
    Mix_ChannelFinished(onChannelFinished);
    Mix_HookMusicFinished(onMusicFinished);
  }
  ~MixerAudio() override {
    if (!open_) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_ChannelFinished(nullptr);
    Mix_HookMusicFinished(nullptr);
    for (Sound& s : sounds_) {
      if (s.chunk) Mix_FreeChunk(s.chunk);
      if (s.music) Mix_FreeMusic(s.music);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  using Audio::load;
  SoundId load(const std::string& key, const std::string& path, double gain) override {
    return keep(key, path, gain, false);
  }
  SoundId loadMusic(const std::string& key, const std::string& path, double gain) override {
    return keep(key, path, gain, true);
  }
  Channel play(SoundId sound, bool loop) override {
    if (!sound) return {};
    Sound& s = sounds_[sound.value - 1];
    Channel handle{++serial_};
    if (playing_.size() > 512) {
      std::erase_if(playing_, [](const auto& e) { return !e.second.sounding(); });
    }
    const int ch = s.isMusic ? playMusic(s, loop) : playChunk(s, loop);
    if (ch >= 0 || ch == kMusicChannel) {
      const std::uint32_t generation = ch == kMusicChannel ? gMusicGeneration.load() : gGeneration[ch].load();
      playing_[handle.value] = {ch, generation, owner_};
    }
    note("sound play " + keyOf(sound) + " " + loopWord(loop) + " " + std::to_string(handle.value));
    return handle;
  }
  void stop(Channel channel) override {
    if (!channel) return;
    note("sound stop " + std::to_string(channel.value));
    auto it = playing_.find(channel.value);
    if (it == playing_.end()) return;
    const Playing p = it->second;
    playing_.erase(it);
    if (p.sounding()) p.halt();
  }
  void stopOwner(OwnerId owner) override {
    std::string stopped;
    std::erase_if(playing_, [&](const auto& e) {
      if (e.second.owner != owner) return false;
      if (e.second.sounding()) {
        e.second.halt();
        stopped += " " + std::to_string(e.first);
      }
      return true;
    });
    if (!stopped.empty()) note("hush" + stopped);
  }
  void setMasterVolume(int volume) override {
    volume_ = volume ? 1 : 0;
    if (open_) Mix_MasterVolume(volume_ ? fullVolume() : 0);
    if (open_) Mix_VolumeMusic(musicVolume());
    note("volume " + std::to_string(volume_));
  }
  void setSuspended(bool suspended) override {
    if (open_ && suspended) {
      Mix_Pause(-1);
      Mix_PauseMusic();
    }
    if (open_ && !suspended) {
      Mix_Resume(-1);
      Mix_ResumeMusic();
    }
    note(suspended ? "sound suspend" : "sound resume");
  }

private:
  static int fullVolume() { return int(std::lround(kMixHeadroom * MIX_MAX_VOLUME)); }
  // The mixer's master volume leaves the music alone: the music takes it
  // with its own gain.
  int musicVolume() const { return volume_ ? int(std::lround(kMixHeadroom * musicGain_ * MIX_MAX_VOLUME)) : 0; }

  // A sound as loaded: its file is read the first time it plays.
  struct Sound {
    std::string path;
    double gain = 1;
    bool isMusic = false;
    bool read = false;
    Mix_Chunk* chunk = nullptr;
    Mix_Music* music = nullptr;
  };

  SoundId keep(const std::string& key, const std::string& path, double gain, bool isMusic) {
    if (SoundId id = loadedBefore(key, path)) return id;
    // A file that is not there is reported now; the decoding waits for the first play.
    if (open_ && !readable(path)) eng::log("sound missing: " + path);
    sounds_.push_back({path, std::clamp(gain, 0.0, 1.0), isMusic});
    return remember(key, path);
  }
  void read(Sound& s) {
    if (s.read || !open_) return;
    s.read = true;
    if (s.isMusic) {
      s.music = Mix_LoadMUS(s.path.c_str());
    } else {
      s.chunk = Mix_LoadWAV(s.path.c_str());
      if (s.chunk) Mix_VolumeChunk(s.chunk, int(std::lround(s.gain * MIX_MAX_VOLUME)));
    }
    if (!s.chunk && !s.music && readable(s.path)) eng::log("sound missing: " + s.path);
  }
  int playChunk(Sound& s, bool loop) {
    read(s);
    if (!s.chunk) return -2;
    int ch = Mix_PlayChannel(-1, s.chunk, loop ? -1 : 0);
    if (ch < 0) {
      const int n = Mix_AllocateChannels(-1);
      if (n < kMaxChannels) Mix_AllocateChannels(std::min(n * 2, kMaxChannels));
      ch = Mix_PlayChannel(-1, s.chunk, loop ? -1 : 0);
    }
    return ch < 0 ? -2 : ch;
  }
  int playMusic(Sound& s, bool loop) {
    read(s);
    if (!s.music) return -2;
    // Whatever music played before has ended, whether or not the mixer says so.
    gMusicGeneration.fetch_add(1);
    musicGain_ = s.gain;
    Mix_VolumeMusic(musicVolume());
    return Mix_PlayMusic(s.music, loop ? -1 : 0) == 0 ? kMusicChannel : -2;
  }

  bool open_ = false;
  std::vector<Sound> sounds_;  // by id - 1
  double musicGain_ = 1;
  // A play on a mixer channel or the music; it still sounds while the
  // generation is the one it started in.
  struct Playing {
    int channel = 0;
    std::uint32_t generation = 0;
    OwnerId owner = 0;
    bool sounding() const {
      return (channel == kMusicChannel ? gMusicGeneration.load() : gGeneration[channel].load()) == generation;
    }
    void halt() const {
      if (channel == kMusicChannel) {
        Mix_HaltMusic();
        gMusicGeneration.fetch_add(1);
      } else {
        Mix_HaltChannel(channel);
      }
    }
  };
  std::map<std::int64_t, Playing> playing_;  // by handle
  std::int64_t serial_ = 0;
};

}  // namespace

std::unique_ptr<Audio> makeMixerAudio(EventLog* log) { return std::make_unique<MixerAudio>(log); }
std::unique_ptr<Audio> makeSilentAudio(EventLog* log) { return std::make_unique<SilentAudio>(log); }

void openAudioAhead() {
#ifndef __EMSCRIPTEN__  // the browser's build has no threads
  if (gAhead.thread) return;
  const auto open = [](void*) {
    gAhead.device = openDevice();
    return 0;
  };
  gAhead.thread = SDL_CreateThread(open, "audio opening", nullptr);
#endif
}
void settleAudioAhead() {
  // A device opened ahead and never taken over closes with the audio subsystem.
  gAhead.settle();
}

}  // namespace eng
