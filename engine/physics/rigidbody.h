// A rigid body: mass, velocities, forces, freezes. Its colliders are those on its object and
// on children down to (not including) children with bodies of their own.
#pragma once

#include "engine/core/engine.h"
#include "engine/core/transform.h"

namespace furrow {

namespace physics_detail {
struct BodyRec;
struct WorldAccess;
}  // namespace physics_detail

enum class ForceMode {
  Force = 0,           // newtons, over the step
  Impulse = 1,         // newton seconds, at once
  VelocityChange = 2,  // metres per second, at once, ignoring mass
  Acceleration = 5,    // metres per second squared, over the step, ignoring mass
};

// Per-axis freezes, in world axes.
enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};
inline RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
inline bool HasFreeze(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

class Rigidbody : public Behaviour {
 public:
  ~Rigidbody() override;

  float mass() const { return m_mass; }
  // Values at or below zero (and non-finite ones) are refused.
  void set_mass(float kg);
  // Linear and angular damping per second (0 = none).
  float drag() const { return m_drag; }
  void set_drag(float d);
  float angularDrag() const { return m_angularDrag; }
  void set_angularDrag(float d);
  bool useGravity() const { return m_useGravity; }
  void set_useGravity(bool g);
  // A kinematic body is moved only by code and pushes dynamic bodies without being pushed.
  bool isKinematic() const { return m_isKinematic; }
  void set_isKinematic(bool k);
  RigidbodyConstraints constraints() const { return m_constraints; }
  void set_constraints(RigidbodyConstraints c);
  // Radians per second; the spin is clamped to it after every step.
  float maxAngularVelocity() const { return m_maxAngularVelocity; }
  void set_maxAngularVelocity(float w);
  // Bullet's split-impulse solver pushes overlapping bodies apart without adding lasting
  // velocity, so this is kept for content and scripts and bounds nothing further.
  float maxDepenetrationVelocity() const { return m_maxDepenetrationVelocity; }
  void set_maxDepenetrationVelocity(float v);

  // Velocity of the centre of mass (m/s) and spin (rad/s), world space.
  Vector3 velocity() const;
  void set_velocity(const Vector3& v);
  Vector3 angularVelocity() const;
  void set_angularVelocity(const Vector3& w);

  // In the object's local space. Automatic (the colliders' centroid) until set.
  Vector3 centerOfMass() const;
  void set_centerOfMass(const Vector3& localPoint);
  void ResetCenterOfMass();
  Vector3 worldCenterOfMass() const;
  // Diagonal of the inertia tensor about the centre of mass, in the object's axes (kg m^2).
  Vector3 inertiaTensor() const;

  // The body's placement (its object's world position and rotation).
  Vector3 position() const;
  Quaternion rotation() const;
  // Teleports the body (and its object).
  void set_position(const Vector3& p);
  void set_rotation(const Quaternion& r);
  // Moves to the placement during the next step; a kinematic body gets the velocity that
  // takes it there, so it carries and pushes what it touches.
  void MovePosition(const Vector3& p);
  void MoveRotation(const Quaternion& r);

  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vector3& localForce, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vector3& localTorque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);
  // Velocity of a world point moving with the body.
  Vector3 GetPointVelocity(const Vector3& worldPoint) const;
  Vector3 GetRelativePointVelocity(const Vector3& localPoint) const;

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend struct physics_detail::WorldAccess;
  float m_mass = 1.0f;
  float m_drag = 0.0f;
  float m_angularDrag = 0.05f;
  bool m_useGravity = true;
  bool m_isKinematic = false;
  RigidbodyConstraints m_constraints = RigidbodyConstraints::None;
  float m_maxAngularVelocity = 7.0f;
  float m_maxDepenetrationVelocity = 1e32f;
  bool m_comSet = false;
  Vector3 m_centerOfMass;
  // Kept while no simulated body exists (before the first step, or while disabled).
  Vector3 m_velocity;
  Vector3 m_angularVelocity;
  physics_detail::BodyRec* m_rec = nullptr;
};

}  // namespace furrow
