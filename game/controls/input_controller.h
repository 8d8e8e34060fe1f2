// The single store of named control axes. On-screen controls register an axis and push
// values into it; readers ask for an axis by name.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/routine.h"
#include "game/controls/interfaces.h"
#include "game/controls/singleton.h"

namespace furrow {

class InputController : public Singleton<InputController> {
 public:
  struct AxisValue {
    float value = 0;
    uint64_t coStart = 0;  // last press routine
    uint64_t coEnd = 0;    // last release routine
    // The controls holding this axis, latest press last. A release lets go of its own press
    // only: the axis then moves toward the control still held, or back to 0 when none is.
    std::vector<Ref<Component>> held;
  };

  std::map<std::string, AxisValue> Triggers;

  // (Re)registers the control's axis at 0.
  void Register(IButtonAxis* input);
  void OnPointerDown(IButtonAxis* input);
  void OnPointerUp(IButtonAxis* input);
  // Sets a registered axis directly; an unknown name changes nothing.
  static void SetValue(const std::string& name, float value);
  // The axis value, 0 for an unknown name.
  static float AxisInput(const std::string& axisName);

  void OnDisable() override { Triggers.clear(); }

 private:
  // Starts the press routine toward `control`'s target, stopping the previous one.
  void StartPress(const Ref<Component>& control, const std::string& name);
  Routine LerpValue(Ref<Component> control, std::string name);
  Routine AntiLerpValue(Ref<Component> control, std::string name);
};

// Registers InputController with reflection.
void RegisterInputControllerTypes();

}  // namespace furrow
