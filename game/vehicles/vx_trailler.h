// The wheeled body behind a towing vehicle: sorts its wheels into sides, keeps its centre of
// mass on a marker, poses the wheel models, drives and brakes the wheels from the towing
// vehicle's pedals, limits its speed and holds itself upright with anti-roll bars.
#pragma once

#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "game/controls/interfaces.h"

namespace furrow {

class Rigidbody;
class MeshFilter;
class vx_WheelCollider;

class vx_Trailler : public Behaviour {
 public:
  struct Wheel {
    static constexpr bool kIsRecord = true;
    Ref<vx_WheelCollider> wheelCollider;
    Ref<Transform> wheelTransform;
    Ref<Transform> caliperTransform;
  };

  std::vector<Wheel> wheels;
  Ref<Transform> COM;
  float Speed = 4;
  float antiRoll = 50000;
  float maxMoterTorque = 800;
  float maxBrakeTorque = 4000;

  void Start() override { TraillerStart(); }
  void FixedUpdate() override { TraillerFixedUpdate(); }

  // The overridable steps (the start step and the physics step), run by subclasses.
  virtual void TraillerStart();
  virtual void TraillerFixedUpdate();
  void AntiRollBars();
  float GetWheelForceDistance(vx_WheelCollider* col) const;

  // Set-up tool: fits every wheel collider to its wheel model (position, rotation, radius).
  void AdjustWheelColliders();
  void AdjustColliderToWheelMesh(vx_WheelCollider* wheelCollider, Transform* wheelTransform);
  static Bounds GetScaledBounds(MeshFilter* filter);

  IVehicleInput* attacher() const { return Attacher(); }
  Rigidbody* rigidBody() const { return m_rigidBody.Get(); }
  const std::vector<vx_WheelCollider*>& leftWheels() const { return leftWheelColliders; }
  const std::vector<vx_WheelCollider*>& rightWheels() const { return rightWheelColliders; }

 protected:
  Ref<Rigidbody> m_rigidBody;
  // The towing vehicle, set and cleared by hitching; the reference to its component is kept
  // so that a destroyed vehicle reads as none.
  void set_Attacher(IVehicleInput* v);
  IVehicleInput* Attacher() const;

 private:
  Ref<Component> m_attacherComponent;
  std::vector<vx_WheelCollider*> leftWheelColliders;
  std::vector<vx_WheelCollider*> rightWheelColliders;
  Ref<Transform> m_transform;
};

// Fits the wheel colliders of every wheeled body under an object to their models; content
// authoring runs it once after loading a template (the set-up step of the wheeled body).
class WheelFitter : public Behaviour {
 public:
  void Awake() override;
};

void RegisterTraillerTypes();

}  // namespace furrow
