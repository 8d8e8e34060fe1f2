// Guidance arrows: one in the world hovering over the current checkpoint, and one on each
// vehicle turning to face it.
#pragma once

#include <vector>

#include "engine/core/engine.h"
#include "game/controls/singleton.h"

namespace furrow {

class DirectionalArrow : public Singleton<DirectionalArrow> {
 public:
  Ref<Transform> target;
  Ref<Behaviour> animator;  // the arrow's bobbing, on while a target is animated
  // A vehicle (tag "Vehicle") this close to the target, seen from above, has found it: the
  // arrow's model (the animator's object) hides, so it never stands through the cab.
  float hideWithin = 7;
  // Nor does it show this close to the camera (metres), where it would fill the screen: a
  // field's checkpoint lies under the arrow while the player works round it.
  float hideNearCamera = 12;
  static void SetTarget(Transform* _target, bool _isAnimate);
  void Update() override;

 private:
  // The vehicles, looked up every half second rather than every frame (the lookup walks every
  // object in the scene; vehicles come and go rarely).
  static constexpr int kVehiclesRefreshFrames = 30;
  std::vector<Ref<GameObject>> m_vehicles;
  int m_vehiclesAge = kVehiclesRefreshFrames;
};

class Arrow : public Behaviour {
 public:
  Ref<Transform> target;
  void SetTarget(Transform* _target) { target = Ref<Transform>(_target); }
  void Update() override;
};

// Registers DirectionalArrow and Arrow with reflection.
void RegisterArrowTypes();

}  // namespace furrow
