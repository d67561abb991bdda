/*
 * Loads a fixed bank of sounds when an Sfx is built and afterwards hands out their ids by key. The
 * constructor walks the table in order, so sounds_ keeps the same order.
 */
#include "app/sfx.h"

#include "engine/log.h"

namespace game {

const std::vector<Sfx::Entry>& Sfx::table() {
  static const std::vector<Entry> kBank = {
      {"Shooting", "sounds/gunshot.wav", 0.33},
      {"Background", "sounds/clash defaint.mp3", 0.18, true},
      {"Monsterpanting", "sounds/monsteryellingloop (1).mp3", 0.15},
      {"Monsterfoots", "sounds/monsterfoots.mp3", 0.3},
      {"BombSound", "sounds/bomb.wav", 0.5},
      {"BombSoundTwo", "sounds/sonicboom.wav", 0.5},
      {"StartingMOnSound", "sounds/dragonroar.wav", 0.5},
      {"BirdSound", "sounds/pterodactyl.wav", 0.6},
      {"laugh", "sounds/laugh.wav", 0.55},
      {"Winsound", "sounds/orchestra.wav", 0.6},
      {"fireworks", "sounds/firecrackers.wav", 0.8},
      {"ButtonTap", "sounds/buttontap.wav", 1.0},
  };
  return kBank;
}

Sfx::Sfx(eng::Audio& audio, const std::string& assetDir) {
  for (const Entry& e : table()) {
    const std::string path = assetDir + "/" + e.file;
    // In this table only "Background" sets the music flag and goes to loadMusic.
    sounds_.emplace_back(e.key, e.music ? audio.loadMusic(e.key, path, e.gain) : audio.load(e.key, path, e.gain));
  }
}

// Keys must match exactly, case included. An unknown key is logged and gives a default SoundId.
eng::SoundId Sfx::operator[](const std::string& key) const {
  for (const auto& [k, id] : sounds_) {
    if (k == key) return id;
  }
  eng::log("no sound " + key);
  return {};
}

}  // namespace game
