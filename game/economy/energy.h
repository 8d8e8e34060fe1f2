// The energy meter: ten units that refill one every thirty minutes of wall-clock time, also
// while the game is closed. Starting a level from the menu spends one unit; energy is never
// spent or checked while a level is being played.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/engine.h"
#include "game/economy/life_system.h"

namespace furrow {

class Text;
class Button;

class Energy : public Behaviour {
 public:
  static inline Ref<Energy> Instance;

  std::optional<LifeSystem> energy;
  Ref<Text> energyText;
  Ref<Text> energyRemainingText;
  Ref<Button> useEnergy;
  bool isEnergyAvailable = true;
  std::vector<Ref<GameObject>> Bars;

  static constexpr int kMaximum = 10;
  static constexpr double kMinutesPerUnit = 30.0;

  void Awake() override;
  void Start() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  void GainEnergy();
  // Spends one unit when one is there (false otherwise); stored at once.
  bool ConsumeEnergy();
  void Save();
  void Load();
  void PrintStatus();
  void checkValue();
  int Count() const;
  // "12 : 05": the minutes and seconds components of the wait for the next unit.
  static std::string CountdownText(TimeSpan remaining);
  // Has the scene's play buttons follow the flag: the store's in the menu, the level
  // controller's in the gameplay scene.
  static void NotifyScene();

 private:
  Routine StatusLoop();
};

// Registers Energy with reflection.
void RegisterEnergyTypes();

}  // namespace furrow
