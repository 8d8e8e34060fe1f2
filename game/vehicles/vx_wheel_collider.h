// The game's own suspended wheel for towed bodies: a ray down from a mount point, spring and
// damper, a spin integrated from motor, brake and ground friction, and tyre forces from a
// tabulated friction curve, all pushed onto the body at the wheel centre.
#pragma once

#include <array>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace furrow {

class Rigidbody;

struct WheelFrictionPoint {
  float TValue = 0;
  Vector2 SlipForcePoint;
};

// A friction curve: a rising Hermite segment up to the peak, a falling one to the asymptote,
// flat beyond. Both segments are kept as 50-point tables rebuilt when the shape changes.
class WheelFriction {
 public:
  static constexpr int kArraySize = 50;
  WheelFriction();

  float ExtremumSlip() const { return m_extremumSlip; }
  void set_ExtremumSlip(float v) { m_extremumSlip = v; UpdateArrays(); }
  float ExtremumValue() const { return m_extremumValue; }
  void set_ExtremumValue(float v) { m_extremumValue = v; UpdateArrays(); }
  float AsymptoteSlip() const { return m_asymptoteSlip; }
  void set_AsymptoteSlip(float v) { m_asymptoteSlip = v; UpdateArrays(); }
  float AsymptoteValue() const { return m_asymptoteValue; }
  void set_AsymptoteValue(float v) { m_asymptoteValue = v; UpdateArrays(); }
  float Stiffness() const { return m_stiffness; }
  void set_Stiffness(float v) { m_stiffness = v; }

  // Force for a slip (never negative for a sane curve; the caller supplies the sign).
  float Evaluate(float slip) const;
  static Vector2 Hermite(float t, Vector2 p0, Vector2 p1, Vector2 m0, Vector2 m1);
  void UpdateArrays();

 private:
  float Evaluate(float slip, const std::array<WheelFrictionPoint, kArraySize>& points) const;
  float m_extremumSlip = 3.0f;
  float m_extremumValue = 6000.0f;
  float m_asymptoteSlip = 4.0f;
  float m_asymptoteValue = 5500.0f;
  float m_stiffness = 1.0f;
  int m_arraySize = kArraySize;
  std::array<WheelFrictionPoint, kArraySize> m_extremePoints{};
  std::array<WheelFrictionPoint, kArraySize> m_asymptotePoints{};
};

struct WheelSpring {
  float Spring() const { return m_spring; }
  void set_Spring(float v) { m_spring = std::max(0.0f, v); }
  float Damper() const { return m_damper; }
  void set_Damper(float v) { m_damper = std::max(0.0f, v); }
  float TargetPosition() const { return m_target; }
  void set_TargetPosition(float v) { m_target = Mathf::Clamp01(v); }

 private:
  float m_spring = 0, m_damper = 0, m_target = 0;
};

struct WheelGroundHit {
  furrow::Collider* Collider = nullptr;
  Vector3 Point, Normal, ForwardDir, SidewaysDir, Force;
  float ForwardSlip = 0, SidewaysSlip = 0;
};

class vx_WheelCollider : public Behaviour {
 public:
  Vector3 Center() const { return m_center; }
  void set_Center(const Vector3& c);
  float WheelRadius() const { return m_wheelRadius; }
  void set_WheelRadius(float r) { m_wheelRadius = r; }
  float SuspensionDistance() const { return m_suspensionDistance; }
  void set_SuspensionDistance(float d) { m_suspensionDistance = d; }
  WheelSpring SuspensionSpring() const { return m_suspensionSpring; }
  void set_SuspensionSpring(const WheelSpring& s) { m_suspensionSpring = s; }
  float Mass() const { return m_wheelMass; }
  void set_Mass(float m) { m_wheelMass = std::max(m, 0.0001f); }
  WheelFriction& ForwardFriction() { return *m_forwardFriction; }
  WheelFriction& SidewaysFriction() { return *m_sidewaysFriction; }
  float MotorTorque() const { return m_wheelMotorTorque; }
  void set_MotorTorque(float t) { m_wheelMotorTorque = t; }
  float BrakeTorque() const { return m_wheelBrakeTorque; }
  void set_BrakeTorque(float t) { m_wheelBrakeTorque = t; }
  float SteerAngle() const { return m_wheelSteerAngle; }
  void set_SteerAngle(float a) { m_wheelSteerAngle = a; }
  bool IsGrounded() const { return m_isGrounded; }
  // Wheel spin in degrees per second, exactly as stored.
  float RPM() const { return m_wheelAngularVelocity; }
  void set_RPM(float v) { m_wheelAngularVelocity = v; }
  // The suspension mount; the wheel's own transform once the mount is gone.
  Transform* m_dummyWheel();
  Rigidbody* attachedRigidbody() const { return m_rigidbody.Get(); }
  float Compression() const { return m_suspensionCompression; }
  float ForwardSlip() const { return m_forwardSlip; }
  float SidewaysSlip() const { return m_sidewaysSlip; }
  Vector3 TotalForce() const { return m_totalForce; }

  bool GetGroundHit(WheelGroundHit& hit);

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;

  void UpdateSuspension();
  void UpdateWheel();
  void CalculateSlips();
  void CalculateForcesFromSlips();

  vx_WheelCollider();
  // The spring record's parts, as scene data sets them.
  float springValue() const { return m_suspensionSpring.Spring(); }
  void set_springValue(float v) { m_suspensionSpring.set_Spring(v); }
  float damperValue() const { return m_suspensionSpring.Damper(); }
  void set_damperValue(float v) { m_suspensionSpring.set_Damper(v); }
  float targetPositionValue() const { return m_suspensionSpring.TargetPosition(); }
  void set_targetPositionValue(float v) { m_suspensionSpring.set_TargetPosition(v); }

 private:
  Ref<Transform> dummyWheel;
  Ref<Rigidbody> m_rigidbody;
  float m_forwardSlip = 0, m_sidewaysSlip = 0;
  Vector3 m_totalForce;
  Vector3 m_prevPosition;
  bool m_isGrounded = false;
  float m_wheelMotorTorque = 0, m_wheelBrakeTorque = 0, m_wheelSteerAngle = 0;
  float m_wheelAngularVelocity = 0, m_wheelRotationAngle = 0;
  float m_wheelMass = 20, m_wheelRadius = 0.5f;
  RaycastHit m_raycastHit;
  float m_suspensionDistance = 0.3f;
  float m_suspensionCompression = 0, m_suspensionCompressionPrev = 0;
  Vector3 m_center;
  WheelSpring m_suspensionSpring;
  std::shared_ptr<WheelFriction> m_forwardFriction, m_sidewaysFriction;
};

void RegisterWheelColliderTypes();

}  // namespace furrow
