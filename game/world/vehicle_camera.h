// The gameplay camera rig: follows the driven vehicle from behind with damped yaw and height,
// looks from the front while it reverses, cycles through the vehicle's own views and circles
// it when the level is complete.
//
// Rig object (vx_VehicleCamera) -> pivot (carries each view's tilt) -> the Camera.
#pragma once

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/transform.h"

namespace furrow {

class VehicleController;

// One view of a vehicle.
struct CamConfig {
  static constexpr bool kIsRecord = true;
  float distance = 10;
  float height = 5;
  float rotationDamping = 0;  // yaw follow rate, per second
  float heightDamping = 0;    // height follow rate, per second
  Vector3 pivotRotation;      // local Euler angles of the rig's pivot in this view
  bool isChild = false;       // the rig rides as a child of the vehicle
  float yaw = 0;              // degrees round the vehicle from straight behind (a view of the cab from the front)
};

// The views a drivable vehicle offers the camera.
class CameraViews : public Behaviour {
 public:
  std::vector<CamConfig> CamViews;
};

class vx_VehicleCamera : public Behaviour {
 public:
  Ref<Transform> target;
  float Rotation = 0;  // yaw offset: 0 behind, 180 in front
  Ref<GameObject> pivot;
  float distance = 10;
  float height = 5;
  float MaxHeight = 12;
  float rotationDamping = 3;
  float heightDamping = 2;
  std::vector<CamConfig> cam;
  float tempheight = 0;
  float tempRotation = 0;
  int _viewCounter = -1;
  float tapGap = 0;
  bool isRotate = false;
  Ref<VehicleController> _Controller;
  // Free look: the axes "Horizontal1" and "Vertical1" turn and raise the view. Off unless a
  // scene switches it on.
  bool freeLook = false;
  // A tree or a building (anything fixed) between the vehicle and the camera pulls the camera
  // in front of it, this far clear of it, so the vehicle stays in sight.
  float obstacleMargin = 0.4f;
  // The point of the vehicle the camera looks at and keeps in sight, this far above its
  // origin: the view then tips down less, so the far farm (and the next marker) sits below
  // the buttons along the top of the screen instead of under them.
  float focusHeight = 1.5f;

  // Follows a new vehicle, starting at its second view when it has more than one.
  void changeTarget(Transform* Traget);
  // The next of the target's views (they cycle).
  void ChangeCameraView();
  // Circles the target from now on.
  void RotateCam() { isRotate = true; }
  // Takes the current view's damping rates back into the rig.
  void SetParent();
  // Bound to a button: two presses within about half a second put the free look back.
  void ResetFreeLook();

  void Start() override;
  void Update() override;
  void LateUpdate() override;

  // One follow step and one orbit step over `dt` seconds (the late update runs one of them).
  void SmoothCamera(float dt);
  void RotataAround(float dt);

 private:
  float TargetSpeed() const;
  // Where the rig can stand on the line from the target to `wanted` with nothing between.
  Vector3 ClearOfObstacles(const Vector3& wanted) const;
  void FreeLookStep();
  float m_viewYaw = 0;  // the current view's turn round the vehicle
};

// Registers CameraViews, CamConfig and vx_VehicleCamera (idempotent).
void RegisterVehicleCameraTypes();

}  // namespace furrow
