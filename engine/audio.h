#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "timers.h"

namespace eng {

class EventLog;

struct SoundId {
  int value = 0;
  explicit operator bool() const { return value != 0; }
};

// A playing sound. Stopping a channel whose sound has ended, or whose mixer
// channel now plays something else, does nothing.
struct Channel {
  std::int64_t value = 0;
  explicit operator bool() const { return value != 0; }
};

// Sounds are kept under a key and read from their files the first time they
// play: a sound effect whole, music a piece at a time as it plays. Each play
// of a sound effect takes a free channel; one music plays at a time, and
// playing another ends it. Having no audio device is not an error: the game
// then runs silent.
//
// Every sound belongs to the owner set when it starts: the scene manager sets
// the current scene, and ends a scene's sounds when the scene is hidden, so
// nothing a scene started sounds in the next one.
class Audio {
public:
  virtual ~Audio() = default;
  void setOwner(OwnerId owner) { owner_ = owner; }
  OwnerId owner() const { return owner_; }
  // Stops every sound of `owner` that still plays.
  virtual void stopOwner(OwnerId /*owner*/) {}

  // Loading the same file under the same key again gives the same sound.
  // `gain` (0 to 1) is the sound's own level in the mix.
  virtual SoundId load(const std::string& key, const std::string& path, double gain) = 0;
  SoundId load(const std::string& key, const std::string& path) { return load(key, path, 1.0); }
  // A long sound that plays under the others: streamed from its file.
  virtual SoundId loadMusic(const std::string& key, const std::string& path, double gain) = 0;
  virtual Channel play(SoundId sound, bool loop) = 0;
  virtual void stop(Channel channel) = 0;
  virtual void setMasterVolume(int volume) = 0;  // 0 or 1
  virtual int masterVolume() const = 0;
  // While suspended every sound stands still, to go on where it was.
  virtual void setSuspended(bool suspended) = 0;

protected:
  OwnerId owner_ = 0;
};

// The real mixer (SDL_mixer). Falls back to the silent "dummy" driver when
// no device opens. With the sound on, the mix plays at kMixHeadroom of full
// scale, so that a crowded moment of the game's sounds at their gains stays
// below the loudest sample the output can carry.
inline constexpr double kMixHeadroom = 0.8;
std::unique_ptr<Audio> makeMixerAudio(EventLog* log);
// Opening an audio device can take a tenth of a second (longer where no sound
// card answers): this starts it on a thread of its own, to run beside the
// opening of the window, and makeMixerAudio takes the device over. Call it
// after SDL_Init and before the other SDL calls of the start; settle it
// before SDL_Quit when no mixer was made.
void openAudioAhead();
void settleAudioAhead();
// No device at all: keeps every call in the event log. Channels count up from 1.
std::unique_ptr<Audio> makeSilentAudio(EventLog* log);

}  // namespace eng
