/*
 * Simulates a sprung wheel without the engine's own wheel physics. Awake makes a separate mount
 * that steers but neither spins nor moves with the suspension, and the ray and force directions
 * are taken from it. Each physics step goes in a fixed order: the suspension ray finds contact and
 * compression, the wheel is posed and its spin updated, then slips and forces follow if it is
 * grounded. The spin update therefore uses the forward slip of the step before.
 */
#include "game/vehicles/vx_wheel_collider.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/registry.h"

namespace furrow {

// ---------------------------------------------------------------- friction curve

WheelFriction::WheelFriction() { UpdateArrays(); }

Vector2 WheelFriction::Hermite(float t, Vector2 p0, Vector2 p1, Vector2 m0, Vector2 m1) {
  float t2 = t * t;
  float t3 = t2 * t;
  return p0 * (2 * t3 - 3 * t2 + 1) + m0 * (t3 - 2 * t2 + t) + p1 * (3 * t2 - 2 * t3) + m1 * (t3 - t2);
}

// Both segments end with level tangents at the peak, so they join there without a kink. With the
// defaults the rise goes from (0, 0) to (3, 6000) and the fall on to (4, 5500). t stops at 49/50,
// so the end point itself is not stored, and slips just short of it are extended from the last two
// entries.
void WheelFriction::UpdateArrays() {
  Vector2 peak(m_extremumSlip, m_extremumValue);
  Vector2 riseEnd(m_extremumSlip * 0.5f + 1, 0);
  Vector2 fall((m_asymptoteSlip - m_extremumSlip) * 0.5f + 1, 0);
  for (int i = 0; i < m_arraySize; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(m_arraySize);
    auto k = static_cast<size_t>(i);
    m_extremePoints[k] = {t, Hermite(t, Vector2(0, 0), peak, Vector2(0, 0), riseEnd)};
    m_asymptotePoints[k] = {t, Hermite(t, peak, Vector2(m_asymptoteSlip, m_asymptoteValue), fall, fall)};
  }
}

float WheelFriction::Evaluate(float slip, const std::array<WheelFrictionPoint, kArraySize>& points) const {
  int low = 0, high = m_arraySize - 1;
  int mid = (low + high) / 2;
  // The halving search needs slips that rise through the table. It ends with two neighbouring
  // entries around the slip.
  while (high - low > 1) {
    if (points[static_cast<size_t>(mid)].SlipForcePoint.x <= slip) low = mid;
    else high = mid;
    mid = (low + high) / 2;
  }
  const Vector2& a = points[static_cast<size_t>(low)].SlipForcePoint;
  const Vector2& b = points[static_cast<size_t>(high)].SlipForcePoint;
  // Between (1, 2000) and (2, 4000) a slip of 1.25 gives u = 0.25 and a force of 2500.
  float u = (slip - a.x) / (b.x - a.x);
  return b.y * u + a.y * (1 - u);
}

float WheelFriction::Evaluate(float slip) const {
  float a = std::fabs(slip);
  float value;
  if (a < m_extremumSlip) value = Evaluate(a, m_extremePoints);
  else if (a < m_asymptoteSlip) value = Evaluate(a, m_asymptotePoints);
  else value = m_asymptoteValue;
  return value * m_stiffness;
}

// ---------------------------------------------------------------- wheel

vx_WheelCollider::vx_WheelCollider()
    : m_forwardFriction(std::make_shared<WheelFriction>()), m_sidewaysFriction(std::make_shared<WheelFriction>()) {
  m_suspensionSpring.set_Spring(45000);
  m_suspensionSpring.set_Damper(3500);
  m_suspensionSpring.set_TargetPosition(0);
}

Transform* vx_WheelCollider::m_dummyWheel() {
  // Falling back to the wheel's own transform means callers get a usable mount before Awake or
  // after the mount is destroyed. Code that moves one relative to the other must first check that
  // they differ.
  if (!dummyWheel) dummyWheel = Ref<Transform>(transform());
  return dummyWheel.Get();
}

void vx_WheelCollider::set_Center(const Vector3& c) {
  m_center = c;
  Transform* mount = m_dummyWheel();
  // This starts from the wheel's current local position, which UpdateWheel lowers as the
  // suspension extends, so the wheel should be at its mounting place when this is called.
  if (mount != transform()) mount->set_localPosition(transform()->localPosition() + c);
  m_prevPosition = mount->localPosition();
}

void vx_WheelCollider::Awake() {
  // The suspension mount sits beside the wheel under the same parent.
  auto* mount = new GameObject("DummyWheel", gameObject()->scene());
  mount->transform()->SetParent(transform()->parent(), false);
  mount->transform()->set_localRotation(transform()->localRotation());
  dummyWheel = Ref<Transform>(mount->transform());
  set_Center(Vector3());
}

void vx_WheelCollider::Start() {
  // The nearest body wins, starting with the wheel's own object. With none, the wheel still turns
  // but pushes nothing.
  for (Transform* t = transform(); t; t = t->parent())
    if (auto* rb = t->gameObject()->GetComponent<Rigidbody>()) {
      m_rigidbody = Ref<Rigidbody>(rb);
      return;
    }
  Log::Error(gameObject()->name + ": no associated rigid body was found for the wheel collider");
}

void vx_WheelCollider::FixedUpdate() {
  UpdateSuspension();
  UpdateWheel();
  if (!m_isGrounded) return;
  CalculateSlips();
  CalculateForcesFromSlips();
  if (Rigidbody* rb = m_rigidbody.Get()) rb->AddForceAtPosition(m_totalForce, transform()->position());
}

void vx_WheelCollider::UpdateSuspension() {
  Transform* mount = m_dummyWheel();
  Vector3 origin = mount->position();
  float reach = m_wheelRadius + m_suspensionDistance;
  RaycastHit hit;
  if (!Physics::Raycast(origin, -mount->up(), hit, reach, Physics::kDefaultRaycastLayers)) {
    m_suspensionCompression = 0;
    m_isGrounded = false;
    return;
  }
  Collider* col = hit.collider.Get();
  // A trigger is not ground: contact, compression and the last hit stay as they were.
  if (col && col->isTrigger()) return;
  m_raycastHit = hit;
  // On landing the previous position restarts here. Otherwise the first velocity would cover the
  // whole flight in one step: 5 m in 0.02 s would read as 250 m/s.
  if (!m_isGrounded) m_prevPosition = origin;
  m_isGrounded = true;
  m_suspensionCompressionPrev = m_suspensionCompression;
  // With radius 0.5 and distance 0.3 the reach is 0.8, so a hit 0.6 away gives a compression of
  // 0.2.
  m_suspensionCompression = reach - (hit.point - origin).Magnitude();
}

void vx_WheelCollider::UpdateWheel() {
  Transform* mount = m_dummyWheel();
  float dt = Time::fixedDeltaTime();
  mount->set_localEulerAngles(Vector3(0, m_wheelSteerAngle, 0));
  m_wheelRotationAngle += m_wheelAngularVelocity * dt;
  // When the wheel is its own mount this must be skipped, or each step would lower it from its
  // already lowered place.
  if (mount != transform()) {
    transform()->set_localEulerAngles(Vector3(m_wheelRotationAngle, m_wheelSteerAngle, 0));
    transform()->set_localPosition(mount->localPosition() -
                                   Vector3::up() * (m_suspensionDistance - m_suspensionCompression));
  }
  // An undriven wheel is drawn towards rolling speed by the ground. The constant is negative, so a
  // positive slip, a wheel spinning too fast, slows the spin.
  if (m_isGrounded && m_wheelMotorTorque == 0) {
    constexpr float kTwoPi = -6.2831855f;
    m_wheelAngularVelocity +=
        dt * (Mathf::Sign(m_forwardSlip) * m_forwardFriction->Evaluate(m_forwardSlip)) / (kTwoPi * m_wheelRadius) /
        m_wheelMass;
  }
  m_wheelAngularVelocity += m_wheelMotorTorque / m_wheelRadius / m_wheelMass * dt;
  // The brake takes off at most the spin that is left, so it can stop the wheel but never reverse
  // it. If one step's braking is 2, a spin of 10 drops to 8 and a spin of 1.5 to 0.
  m_wheelAngularVelocity -= Mathf::Sign(m_wheelAngularVelocity) *
                            std::min(std::fabs(m_wheelAngularVelocity), m_wheelBrakeTorque * m_wheelRadius / m_wheelMass * dt);
}

void vx_WheelCollider::CalculateSlips() {
  Transform* mount = m_dummyWheel();
  float dt = Time::fixedDeltaTime();
  Vector3 at = mount->position();
  // Speed comes from how far the mount moved, so turning of the body is included. The position is
  // then overwritten, so this must run just once a step.
  Vector3 v = (at - m_prevPosition) / dt;
  m_prevPosition = at;
  Vector3 f = mount->forward();
  Vector3 s = -mount->right();
  Vector3 vf = f * Vector3::Dot(v, f);
  Vector3 vs = s * Vector3::Dot(v, s);
  // Spin is in degrees per second: radius 0.5 at 360 gives a rim speed of 3.14, and moving forward
  // at 3 leaves a slip of 0.14.
  m_forwardSlip = m_wheelRadius * (m_wheelAngularVelocity * Mathf::PI / 180.0f) -
                  Mathf::Sign(Vector3::Dot(f, vf)) * vf.Magnitude();
  m_sidewaysSlip = -(Mathf::Sign(Vector3::Dot(s, vs)) * vs.Magnitude());
}

void vx_WheelCollider::CalculateForcesFromSlips() {
  Transform* mount = m_dummyWheel();
  float dt = Time::fixedDeltaTime();
  const WheelFriction& F = *m_forwardFriction;
  m_totalForce = mount->forward() * (Mathf::Sign(m_forwardSlip) * F.Evaluate(m_forwardSlip));
  m_totalForce -= mount->right() * (Mathf::Sign(m_sidewaysSlip) * F.Evaluate(m_sidewaysSlip));
  // The target sets the compression at which the spring is at rest. By default it is 0, so a
  // compression of 0.1 gives 0.1 * 45000 = 4500 upwards.
  m_totalForce += mount->up() * ((m_suspensionCompression - m_suspensionDistance * m_suspensionSpring.TargetPosition()) *
                                 m_suspensionSpring.Spring());
  // The damper adds force while the spring is being compressed and takes it away while it extends.
  m_totalForce += mount->up() * ((m_suspensionCompression - m_suspensionCompressionPrev) / dt * m_suspensionSpring.Damper());
}

bool vx_WheelCollider::GetGroundHit(WheelGroundHit& hit) {
  // Clearing first means a caller that gets false is left with an empty hit, not old contact data.
  hit = WheelGroundHit{};
  if (!m_isGrounded) return false;
  Transform* mount = m_dummyWheel();
  hit.Collider = m_raycastHit.collider.Get();
  hit.Point = m_raycastHit.point;
  hit.Normal = m_raycastHit.normal;
  hit.ForwardDir = mount->forward();
  hit.SidewaysDir = mount->right();
  hit.Force = m_totalForce;
  hit.ForwardSlip = m_forwardSlip;
  hit.SidewaysSlip = m_sidewaysSlip;
  return true;
}

void RegisterWheelColliderTypes() {
  Reflect::Component<vx_WheelCollider>("vx_WheelCollider", [](auto& f) {
    using W = vx_WheelCollider;
    // The ranges for radius and mass start above 0 because UpdateWheel divides by both.
    f.Property("WheelRadius", &W::WheelRadius, &W::set_WheelRadius).Range(0.01, 10);
    f.Property("SuspensionDistance", &W::SuspensionDistance, &W::set_SuspensionDistance).Range(0, 10);
    f.Property("Mass", &W::Mass, &W::set_Mass).Range(1e-3, 1e4);
    f.Property("Spring", &W::springValue, &W::set_springValue).Range(0, 1e8);
    f.Property("Damper", &W::damperValue, &W::set_damperValue).Range(0, 1e7);
    f.Property("TargetPosition", &W::targetPositionValue, &W::set_targetPositionValue).Range(0, 1);
  });
}

}  // namespace furrow
