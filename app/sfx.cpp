#include "app/sfx.h"

#include "engine/log.h"

namespace game {

const std::vector<std::pair<const char*, const char*>>& Sfx::table() {
  static const std::vector<std::pair<const char*, const char*>> kBank = {
      {"Shooting", "sounds/gunshot.wav"},
      {"Background", "sounds/clash defaint.mp3"},
      {"Monsterpanting", "sounds/monsteryellingloop (1).mp3"},
      {"Monsterfoots", "sounds/monsterfoots.mp3"},
      {"BombSound", "sounds/bomb.wav"},
      {"BombSoundTwo", "sounds/sonicboom.wav"},
      {"StartingMOnSound", "sounds/dragonroar.wav"},
      {"BirdSound", "sounds/pterodactyl.wav"},
      {"laugh", "sounds/laugh.wav"},
      {"Winsound", "sounds/orchestra.wav"},
      {"fireworks", "sounds/firecrackers.wav"},
      {"ButtonTap", "sounds/buttontap.wav"},
  };
  return kBank;
}

Sfx::Sfx(eng::Audio& audio, const std::string& assetDir) {
  for (const auto& [key, file] : table()) sounds_.emplace_back(key, audio.load(key, assetDir + "/" + file));
}

eng::SoundId Sfx::operator[](const std::string& key) const {
  for (const auto& [k, id] : sounds_) {
    if (k == key) return id;
  }
  eng::log("no sound " + key);
  return {};
}

}  // namespace game
