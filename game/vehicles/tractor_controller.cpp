/*
 * Connects the tractor's horn, hitch lift and fuel use to the slots other components plug into.
 * Start finds the animator and vehicle and fills the horn slot; FixedUpdate then calls the fuel
 * slot.
 */
#include "game/vehicles/tractor_controller.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_components.h"
#include "engine/reflect/registry.h"
#include "game/vehicles/vehicle_controller.h"

namespace furrow {

void TractorController::Start() {
  animController = Ref<Animator>(GetComponent<Animator>());
  controller = Ref<Component>(GetComponent<VehicleController>());
  horndelagete = CommonDelgate::Fn::Bind(this, &TractorController::SoundHorn);
}

void TractorController::SoundHorn() {
  if (AudioSourceComponent* h = Horn.Get()) h->Play();
}

// The state flips even with no animator, so isLift keeps following the presses.
void TractorController::LiftingCultivator() {
  isLift = !isLift;
  if (!animController) animController = Ref<Animator>(GetComponent<Animator>());  // pressed before start
  if (Animator* a = animController.Get()) a->SetBool("LiftUp", isLift);
}

void TractorController::FixedUpdate() {
  IVehicleInput* v = vehicle();
  // Reverse throttle is negative, not zero, so it burns fuel too.
  if (!v || v->isFuelEnded() || v->throttleInput() == 0.0f) return;
  fuelDelegate();
}

void RegisterTractorControllerTypes() {
  Reflect::Component<TractorController>("TractorController", [](auto& f) {
    f.Field("Horn", &TractorController::Horn);
    f.Field("isLift", &TractorController::isLift);
    f.Method("LiftingCultivator", &TractorController::LiftingCultivator);
    f.Method("SoundHorn", &TractorController::SoundHorn);
  });
}

}  // namespace furrow
