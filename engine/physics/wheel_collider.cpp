/*
 * Keeps a wheel's settings and turns the outcome of its last suspension ray into values vehicle
 * code can use. Setters that go through Usable refuse a NaN or infinity with a warning and leave
 * the old value standing. The physics step writes the grounded flag, hit, compression and spin;
 * the queries combine them with the transform and steer angle read at call time.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/world_impl.h"

namespace furrow {

WheelCollider::WheelCollider() : Collider(ColliderShape::Wheel) {}

namespace {
bool Usable(float v, const char* what) {
  if (std::isfinite(v)) return true;
  Log::Warning(std::string("wheel ") + what + " refused: not a finite number");
  return false;
}
}  // namespace

void WheelCollider::set_radius(float r) {
  if (Usable(r, "radius")) m_radius = std::max(0.0f, r);
}
void WheelCollider::set_suspensionDistance(float d) {
  if (Usable(d, "suspension distance")) m_suspensionDistance = std::max(0.0f, d);
}
void WheelCollider::set_suspensionSpring(const JointSpring& s) {
  // All three numbers must pass before any is stored, so a bad damper cannot leave a half-updated
  // spring.
  if (!Usable(s.spring, "spring") || !Usable(s.damper, "damper") || !Usable(s.targetPosition, "target position")) return;
  m_spring = {std::max(0.0f, s.spring), std::max(0.0f, s.damper), Mathf::Clamp01(s.targetPosition)};
}
void WheelCollider::set_center(const Vector3& c) {
  if (c.IsFinite()) m_center = c;
}
void WheelCollider::set_mass(float kg) {
  if (Usable(kg, "mass")) m_mass = std::max(kg, 1e-4f);
}
void WheelCollider::set_sprungMass(float kg) {
  // Any negative is stored as -1, which makes sprungMass() work out the share itself; zero is a
  // real setting.
  if (Usable(kg, "sprung mass")) m_sprungMassSet = kg < 0.0f ? -1.0f : kg;
}
float WheelCollider::sprungMass() const {
  if (m_sprungMassSet >= 0.0f) return m_sprungMassSet;
  if (m_sprungMassAuto > 0.0f) return m_sprungMassAuto;
  // Before the first step: the body's mass shared by its wheels.
  Rigidbody* rb = attachedRigidbody();
  if (!rb) return 0.0f;
  size_t n = 0;
  for (WheelCollider* w : rb->gameObject()->GetComponentsInChildren<WheelCollider>())
    if (w->isActiveAndEnabled() && w->attachedRigidbody() == rb) ++n;
  // A 1200 kg body with four active wheels gives 300 kg each. The floor of one avoids dividing by
  // zero when no wheel counts as active.
  return rb->mass() / static_cast<float>(std::max<size_t>(1, n));
}
void WheelCollider::set_steerAngle(float degrees) {
  if (Usable(degrees, "steer angle")) m_steerAngle = degrees;
}
void WheelCollider::set_motorTorque(float t) {
  if (Usable(t, "motor torque")) m_motorTorque = t;
}
void WheelCollider::set_brakeTorque(float t) {
  if (Usable(t, "brake torque")) m_brakeTorque = std::max(0.0f, t);
}
void WheelCollider::ConfigureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove) {
  m_substepThreshold = speedThreshold;
  m_substepsBelow = stepsBelow;
  m_substepsAbove = stepsAbove;
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  hit = WheelHit{};
  if (!m_grounded) return false;
  hit = m_hit;
  TyreAxes(transform()->rotation(), m_steerAngle, hit.normal, hit.forwardDir, hit.sidewaysDir);
  return true;
}

void WheelCollider::TyreAxes(const Quaternion& mountRotation, float steerDegrees, const Vector3& normal,
                             Vector3& forward, Vector3& sideways) {
  Quaternion steered = mountRotation * Quaternion::AngleAxis(steerDegrees, Vector3::up());
  // The cross product drops the part of the heading that points out of the ground. It shrinks to
  // nothing when the heading runs along the normal, so the mount's right axis stands in.
  Vector3 side = Vector3::Cross(normal, steered * Vector3::forward());
  if (side.SqrMagnitude() < 1e-8f) side = steered * Vector3::right();
  sideways = side.Normalized();
  forward = Vector3::Cross(sideways, normal).Normalized();
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
  Transform* t = transform();
  Quaternion q = t->rotation();
  Vector3 up = q * Vector3::up();
  Vector3 mount = t->TransformPoint(m_center);
  // Distance from the mount down to the wheel centre: the full travel in the air.
  float drop = m_suspensionDistance;
  // With 0.3 of travel, a compression of 0.1 leaves a drop of 0.2; a compression of 0.35 exceeds
  // the travel and clamps to 0, the mount itself.
  if (m_grounded) drop = Mathf::Clamp(m_suspensionDistance - m_compression, 0.0f, m_suspensionDistance);
  position = mount - up * drop;
  // Read right to left: spin about the axle first, then steer, then the mount's rotation. Swapping
  // the first two would make the axle wobble as the wheel rolls.
  rotation = (q * Quaternion::AngleAxis(m_steerAngle, Vector3::up()) * Quaternion::AngleAxis(m_spinDegrees, Vector3::right()))
                 .Normalized();
}

}  // namespace furrow
