// Tyre tracks: sits on a wheel (or any point under a vehicle) and, while switched on, lays a
// joined track segment on field ground every fifth physics step. Roads, grass and anything
// else not named "Fields" keep no tracks, and leaving the field breaks the strip.
#pragma once

#include "engine/core/engine.h"

namespace furrow {

class SkidMarks;
class WheelCollider;

class SkidCreator : public Behaviour {
 public:
  static constexpr const char* kFieldGround = "Fields";
  static constexpr int kStepsPerMark = 5;
  static constexpr float kRayLength = 5.0f;
  static constexpr float kMaxJoin = 2.5f;  // metres; a longer gap starts a new strip

  Ref<WheelCollider> _wheelCollider;
  float wheelSlipAmountSideways = 0;
  float wheelSlipAmountForward = 0;
  Ref<SkidMarks> skit;     // receives the marks
  int lastSkidmark = -1;   // the last segment laid, for joining the next one to it
  float delay = 0;         // physics steps since the last attempt
  bool isCreate = false;

  // The stored wheel, or the engine wheel on this object (looked up and stored on first use).
  WheelCollider* wheelCollider();
  void set_wheelCollider(WheelCollider* w);

  void FixedUpdate() override;
};

// Registers SkidCreator with reflection.
void RegisterSkidCreatorTypes();

}  // namespace furrow
