// The tractor's machine controller: the board of action slots that hitched implements, the
// autopilot and the fuel tank plug into, the horn, and the lift of the rear hitch.
#pragma once

#include "engine/anim/animator.h"
#include "engine/audio/audio_components.h"
#include "engine/core/engine.h"
#include "game/controls/interfaces.h"

namespace furrow {

// The slots (deattaching, aIDelegate, ... taskCheckDelegate) come from MachineSlots.
class TractorController : public Behaviour, public MachineSlots {
 public:
  Ref<AudioSourceComponent> Horn;
  Ref<Animator> animController;  // found at start
  Ref<Component> controller;     // the IVehicleInput on this object, found at start
  bool isLift = false;

  IVehicleInput* vehicle() const { return ComponentAs<IVehicleInput>(controller.Get()); }

  // Raises or lowers the rear hitch (the animator's "LiftUp"); bound to a button.
  void LiftingCultivator();
  // Plays the horn; what the horn slot calls.
  void SoundHorn();

  void Start() override;
  // The engine burns fuel: the fuel slot is called on every physics step with the throttle
  // pressed (throttle != 0); coasting and standing cost nothing.
  void FixedUpdate() override;
};

// Registers TractorController with reflection.
void RegisterTractorControllerTypes();

}  // namespace furrow
