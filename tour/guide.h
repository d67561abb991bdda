#pragma once
#include <map>
#include <string>

#include "battle/level.h"
#include "battle/variant.h"

namespace game::tour {

// The Tour's differences from the Easy level and the guide that plays over
// it: the story panels, the monster wave and the flash, the two prompts that
// wait for the first aim and the first shot, the HUD revealed piece by piece,
// and the play button.
class Guide final : public battle::LevelVariant {
public:
  explicit Guide(eng::Engine& engine);

  eng::Obj buildKillSprite(battle::Level& level) override;
  void created(battle::Level& level) override;
  void buildPanels(battle::Level& level) override;
  void shown(battle::Level& level) override;
  void roundEnded(battle::Level& level) override;
  void destroyed(battle::Level& level) override;
  eng::Obj roundEndPanel(int number) override;
  eng::SoundId sound(const char* key) override;
  void aimMoved(battle::Level& level) override;
  void aimMovedAfterGunLoop(battle::Level& level) override;
  void firePressed(battle::Level& level) override;

  battle::List<eng::Obj> tourPanels;
  eng::Obj skipButton;  // leaves for the menu with the tour counted as done
  eng::Obj walkingGunman;
  eng::Channel tourMusicChannel;
  bool firePromptArmed = true;
  bool partTwoArmed = true;
  bool playPressed = false;

private:
  // A pulsing prompt: its panel's slot, and the timers and tweens of its
  // two half-beats.
  struct Prompt {
    int slot;
    eng::TimerId halfBeat[2];
    eng::TweenId beat[2];
  };
  // The guide's routines.
  void paceTunnel(battle::Level& level);  // the little gunman's walk, over and over
  void pulseAimPrompt(battle::Level& level);
  void pulseFirePrompt(battle::Level& level);
  void partTwo(battle::Level& level);  // after the first shot: the HUD piece by piece, then the play button
  void playTapped(battle::Level& level);
  void skipTapped(battle::Level& level);
  void nameTheControls();
  void pulse(battle::Level& level, Prompt& prompt, bool isFire);
  void stop(battle::Level& level, Prompt& prompt);
  void partOne(battle::Level& level);
  void gunmanArrives(battle::Level& level);

  eng::Engine& engine_;
  std::map<std::string, eng::SoundId> tourSounds_;
  Prompt aimPrompt_{12, {}, {}};
  Prompt firePrompt_{13, {}, {}};
};

}  // namespace game::tour
