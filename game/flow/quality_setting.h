// The settings screen's graphics choice: one button that steps through AUTO, LOW, MEDIUM and
// HIGH and stores the choice under "Quality"; drawing follows it from the next frame.
#pragma once

#include <string>

#include "engine/core/engine.h"

namespace furrow {

class Text;

class QualitySetting : public Behaviour {
 public:
  Ref<Text> label;

  void OnEnable() override;
  // The next choice, round from HIGH back to AUTO.
  void Next();
  // The stored choice ("auto" for nothing stored or anything unknown).
  static std::string Stored();

 private:
  void Show();
};

// Registers QualitySetting with reflection.
void RegisterQualitySettingTypes();

}  // namespace furrow
