// The engine's ray-cast wheel: suspension only. Each physics step, before the behaviours'
// fixed step (and so before the bodies move), it casts one ray from its mount (the object's position plus `center`) along minus the mount's
// up axis, suspensionDistance + radius long, and pushes its body up at the mount by
// spring x compression + damper x compression speed. Tyre forces are the vehicle code's own:
// motor and brake torque and the friction curves are recorded for it, not applied.
#pragma once

#include "engine/physics/collider.h"

namespace furrow {

struct JointSpring {
  static constexpr bool kIsRecord = true;
  float spring = 0.0f;          // N per metre of compression
  float damper = 0.0f;          // N per metre per second of compression speed
  float targetPosition = 0.0f;  // rest point as a fraction of the travel (0 = fully extended)
};

struct WheelFrictionCurve {
  static constexpr bool kIsRecord = true;
  float extremumSlip = 0.4f;
  float extremumValue = 1.0f;
  float asymptoteSlip = 0.8f;
  float asymptoteValue = 0.5f;
  float stiffness = 1.0f;
};

struct WheelHit {
  Ref<Collider> collider;
  Vector3 point;
  Vector3 normal;
  // The steered wheel's forward and right axes laid into the ground plane.
  Vector3 forwardDir;
  Vector3 sidewaysDir;
  // Suspension force pushing the body up, newtons.
  float force = 0.0f;
  float forwardSlip = 0.0f;
  float sidewaysSlip = 0.0f;
};

class WheelCollider : public Collider {
 public:
  WheelCollider();

  float radius() const { return m_radius; }
  void set_radius(float r);
  float suspensionDistance() const { return m_suspensionDistance; }
  void set_suspensionDistance(float d);
  JointSpring suspensionSpring() const { return m_spring; }
  // Spring and damper below zero become zero; the target position is clamped to [0, 1].
  void set_suspensionSpring(const JointSpring& s);
  Vector3 center() const { return m_center; }
  void set_center(const Vector3& c);
  float mass() const { return m_mass; }
  void set_mass(float kg);
  // The share of the body's mass this wheel carries: the body's mass over its wheel count
  // until set; a negative value returns to that.
  float sprungMass() const;
  void set_sprungMass(float kg);
  float steerAngle() const { return m_steerAngle; }  // degrees about the mount's up axis
  void set_steerAngle(float degrees);
  float motorTorque() const { return m_motorTorque; }
  void set_motorTorque(float t);
  float brakeTorque() const { return m_brakeTorque; }
  void set_brakeTorque(float t);
  WheelFrictionCurve forwardFriction() const { return m_forwardFriction; }
  void set_forwardFriction(const WheelFrictionCurve& c) { m_forwardFriction = c; }
  WheelFrictionCurve sidewaysFriction() const { return m_sidewaysFriction; }
  void set_sidewaysFriction(const WheelFrictionCurve& c) { m_sidewaysFriction = c; }
  // Recorded only: this wheel always takes exactly one step per physics step.
  void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold);

  bool isGrounded() const { return m_grounded; }
  // Revolutions per minute: the rolling speed over the ground while grounded; in the air the
  // motor and brake torques spin the wheel's own mass.
  float rpm() const { return m_rpm; }
  // Metres of compression in the last step (0 = fully extended; may exceed the travel).
  float compression() const { return m_compression; }
  // False (and a cleared hit) when the wheel is in the air. The hit's forward and sideways
  // directions follow the steer angle as it is now, also when it changed after the ray.
  bool GetGroundHit(WheelHit& hit) const;
  // The tyre's forward and sideways directions on ground of `normal`, for a mount turned by
  // `mountRotation` and steered by `steerDegrees` about its up axis.
  static void TyreAxes(const Quaternion& mountRotation, float steerDegrees, const Vector3& normal, Vector3& forward,
                       Vector3& sideways);
  // The wheel centre at the current compression, turned by the steer angle and the spin.
  void GetWorldPose(Vector3& position, Quaternion& rotation) const;

 private:
  friend struct physics_detail::WorldAccess;
  float m_radius = 0.5f;
  float m_suspensionDistance = 0.3f;
  JointSpring m_spring{35000.0f, 4500.0f, 0.5f};
  Vector3 m_center;
  float m_mass = 20.0f;
  float m_sprungMassSet = -1.0f;
  float m_sprungMassAuto = 0.0f;
  float m_steerAngle = 0.0f;
  float m_motorTorque = 0.0f;
  float m_brakeTorque = 0.0f;
  WheelFrictionCurve m_forwardFriction;
  WheelFrictionCurve m_sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
  float m_substepThreshold = 0.0f;
  int m_substepsBelow = 1;
  int m_substepsAbove = 1;
  // State written by the physics step.
  bool m_grounded = false;
  WheelHit m_hit;
  float m_compression = 0.0f;
  float m_rpm = 0.0f;
  float m_spinDegrees = 0.0f;
};

}  // namespace furrow
