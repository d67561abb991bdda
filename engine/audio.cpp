#include "audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <map>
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
constexpr int kMaxChannels = 256;
std::array<std::atomic<std::uint32_t>, kMaxChannels> gGeneration{};
void onChannelFinished(int ch) {
  if (ch >= 0 && ch < kMaxChannels) gGeneration[ch].fetch_add(1);
}

class MixerAudio final : public AudioBase {
public:
  explicit MixerAudio(EventLog* log) : AudioBase(log) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
      eng::log("no audio device, running silent");
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) return;
    }
    open_ = true;
    Mix_Init(MIX_INIT_MP3);
    Mix_AllocateChannels(32);
    Mix_MasterVolume(fullVolume());
    Mix_ChannelFinished(onChannelFinished);
  }
  ~MixerAudio() override {
    if (!open_) return;
    Mix_HaltChannel(-1);
    Mix_ChannelFinished(nullptr);
    for (Mix_Chunk* c : chunks_) {
      if (c) Mix_FreeChunk(c);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  using Audio::load;
  SoundId load(const std::string& key, const std::string& path, double gain) override {
    if (SoundId id = loadedBefore(key, path)) return id;
    Mix_Chunk* c = open_ ? Mix_LoadWAV(path.c_str()) : nullptr;
    if (open_ && !c) eng::log("sound missing: " + path);
    if (c) Mix_VolumeChunk(c, int(std::lround(std::clamp(gain, 0.0, 1.0) * MIX_MAX_VOLUME)));
    chunks_.push_back(c);
    return remember(key, path);
  }
  Channel play(SoundId sound, bool loop) override {
    if (!sound) return {};
    Mix_Chunk* chunk = chunks_[sound.value - 1];
    int ch = chunk ? Mix_PlayChannel(-1, chunk, loop ? -1 : 0) : -1;
    if (ch < 0 && chunk) {
      const int n = Mix_AllocateChannels(-1);
      if (n < kMaxChannels) Mix_AllocateChannels(std::min(n * 2, kMaxChannels));
      ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    }
    Channel handle{++serial_};
    if (playing_.size() > 512) {
      std::erase_if(playing_, [](const auto& e) { return !e.second.sounding(); });
    }
    if (ch >= 0) playing_[handle.value] = {ch, gGeneration[ch].load(), owner_};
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
    if (p.sounding()) Mix_HaltChannel(p.channel);
  }
  void stopOwner(OwnerId owner) override {
    std::string stopped;
    std::erase_if(playing_, [&](const auto& e) {
      if (e.second.owner != owner) return false;
      if (e.second.sounding()) {
        Mix_HaltChannel(e.second.channel);
        stopped += " " + std::to_string(e.first);
      }
      return true;
    });
    if (!stopped.empty()) note("hush" + stopped);
  }
  void setMasterVolume(int volume) override {
    volume_ = volume ? 1 : 0;
    if (open_) Mix_MasterVolume(volume_ ? fullVolume() : 0);
    note("volume " + std::to_string(volume_));
  }
  void setSuspended(bool suspended) override {
    if (open_ && suspended) Mix_Pause(-1);
    if (open_ && !suspended) Mix_Resume(-1);
    note(suspended ? "sound suspend" : "sound resume");
  }

private:
  static int fullVolume() { return int(std::lround(kMixHeadroom * MIX_MAX_VOLUME)); }

  bool open_ = false;
  std::vector<Mix_Chunk*> chunks_;
  // A play on a mixer channel; it still sounds while the channel's generation is the one it started in.
  struct Playing {
    int channel = 0;
    std::uint32_t generation = 0;
    OwnerId owner = 0;
    bool sounding() const { return gGeneration[channel].load() == generation; }
  };
  std::map<std::int64_t, Playing> playing_;  // by handle
  std::int64_t serial_ = 0;
};

}  // namespace

std::unique_ptr<Audio> makeMixerAudio(EventLog* log) { return std::make_unique<MixerAudio>(log); }
std::unique_ptr<Audio> makeSilentAudio(EventLog* log) { return std::make_unique<SilentAudio>(log); }

}  // namespace eng
