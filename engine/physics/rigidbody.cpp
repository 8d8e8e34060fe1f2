/*
 * Carries out the rigid body component's calls on its simulated Bullet body, and keeps its
 * settings in the component when there is no such body. Enabling and disabling add the component
 * to the current world and take it out. Setters check their number, store it and, where the body
 * depends on it, mark the record as changed, so the work is done at the next flush. Velocity,
 * force and sleep calls go through Live, which flushes pending changes first and so acts on an
 * up-to-date body.
 */
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/world_impl.h"

namespace furrow {

using namespace physics_detail;

namespace {

// The simulated body behind a component, brought up to date first; null when there is none.
BodyRec* Live(const Rigidbody* b, BodyRec* rec) {
  // The flush may build or replace the Bullet body, so rb is read again afterwards, and callers
  // must take it from the returned record. A record that is still not in the world counts as no
  // body.
  if (!rec) return nullptr;
  if (!rec->rb || rec->dirty)
    if (auto* w = CurrentImpl()) w->Flush();
  return rec->rb && rec->inWorld ? rec : nullptr;
}

// Returns true when the value is refused, so callers can write if (Refuse(...)) return; and leave
// the old value in place.
bool Refuse(bool ok, const char* what) {
  if (!ok) Log::Warning(std::string("rigid body ") + what + " refused: not a usable number");
  return !ok;
}

// Bullet multiplies torques by the inverse inertia. Multiplying by the inertia beforehand cancels
// that, so v becomes the change in spin itself. An inverse tensor that cannot be inverted, such as
// one with a zero axis, gives no torque at all.
btVector3 WorldInertiaTimes(const btRigidBody* rb, const btVector3& v) {
  btMatrix3x3 inv = rb->getInvInertiaTensorWorld();
  btScalar det = inv.determinant();
  if (std::fabs(det) < 1e-20) return btVector3(0, 0, 0);
  return inv.inverse() * v;
}

}  // namespace

Rigidbody::~Rigidbody() {
  if (m_rec)
    if (auto* w = CurrentImpl()) w->RemoveBody(this);
}

// Without a current world this does nothing; a PhysicsWorld created later takes in the components
// already enabled.
void Rigidbody::OnEnable() {
  if (auto* w = CurrentImpl()) w->AddBody(this);
}

void Rigidbody::OnDisable() {
  if (auto* w = CurrentImpl()) w->RemoveBody(this);
}

void Rigidbody::set_mass(float kg) {
  if (Refuse(std::isfinite(kg) && kg > 0.0f, "mass")) return;
  m_mass = kg;
  // A record exists only while a world holds the body, which is why CurrentImpl() is used here
  // without a null check. The other setters rely on the same rule.
  if (m_rec) CurrentImpl()->BodyChanged(m_rec, false);
}

void Rigidbody::set_drag(float d) {
  if (Refuse(std::isfinite(d) && d >= 0.0f, "drag")) return;
  m_drag = d;
  if (m_rec) CurrentImpl()->BodyChanged(m_rec, false);
}

void Rigidbody::set_angularDrag(float d) {
  if (Refuse(std::isfinite(d) && d >= 0.0f, "angular drag")) return;
  m_angularDrag = d;
  if (m_rec) CurrentImpl()->BodyChanged(m_rec, false);
}

void Rigidbody::set_useGravity(bool g) {
  m_useGravity = g;
  if (m_rec) CurrentImpl()->BodyChanged(m_rec, false);
}

void Rigidbody::set_isKinematic(bool k) {
  if (k == m_isKinematic) return;
  m_isKinematic = k;
  if (m_rec) CurrentImpl()->BodyChanged(m_rec, true);
}

void Rigidbody::set_constraints(RigidbodyConstraints c) {
  m_constraints = c;
  if (m_rec) CurrentImpl()->BodyChanged(m_rec, false);
}

void Rigidbody::set_maxAngularVelocity(float w) {
  if (Refuse(std::isfinite(w) && w >= 0.0f, "maximum angular velocity")) return;
  m_maxAngularVelocity = w;
}

void Rigidbody::set_maxDepenetrationVelocity(float v) {
  // Tests for NaN instead of finiteness, so infinity is accepted here, unlike in the other
  // setters.
  if (Refuse(!std::isnan(v) && v >= 0.0f, "maximum depenetration velocity")) return;
  m_maxDepenetrationVelocity = v;
}

Vector3 Rigidbody::velocity() const {
  // The simulated velocity wins while there is a live body; m_velocity answers only when there is
  // none.
  if (BodyRec* b = Live(this, m_rec)) return FromBt(b->rb->getLinearVelocity());
  return m_velocity;
}

void Rigidbody::set_velocity(const Vector3& v) {
  if (Refuse(v.IsFinite(), "velocity")) return;
  if (BodyRec* b = Live(this, m_rec)) {
    if (b->builtKinematic) return;
    // The linear factor is 0 on locked axes, so a factor of (1, 0, 1) turns (2, 3, 4) into (2, 0,
    // 4). Setting a zero velocity does not wake a sleeping body.
    b->rb->setLinearVelocity(ToBt(v) * b->rb->getLinearFactor());
    if (v.SqrMagnitude() > 0) b->rb->activate(true);
    return;
  }
  m_velocity = v;
}

Vector3 Rigidbody::angularVelocity() const {
  if (BodyRec* b = Live(this, m_rec)) return FromBt(b->rb->getAngularVelocity());
  return m_angularVelocity;
}

void Rigidbody::set_angularVelocity(const Vector3& w) {
  if (Refuse(w.IsFinite(), "angular velocity")) return;
  if (BodyRec* b = Live(this, m_rec)) {
    if (b->builtKinematic) return;
    b->rb->setAngularVelocity(ToBt(w) * b->rb->getAngularFactor());
    if (w.SqrMagnitude() > 0) b->rb->activate(true);
    return;
  }
  m_angularVelocity = w;
}

Vector3 Rigidbody::centerOfMass() const {
  if (m_comSet) return m_centerOfMass;
  BodyRec* b = Live(this, m_rec);
  if (!b) return Vector3::zero();
  Vector3 s = transform()->lossyScale();
  // The record's centre includes the object's scale, so it is divided out: 1 at scale 2 gives 0.5,
  // which TransformPoint in worldCenterOfMass scales back. An axis with zero scale gives 0 instead
  // of a division by zero.
  return {s.x != 0 ? b->com.x / s.x : 0.0f, s.y != 0 ? b->com.y / s.y : 0.0f, s.z != 0 ? b->com.z / s.z : 0.0f};
}

void Rigidbody::set_centerOfMass(const Vector3& p) {
  if (Refuse(p.IsFinite(), "centre of mass")) return;
  if (m_comSet && p == m_centerOfMass) return;
  m_comSet = true;
  m_centerOfMass = p;
  if (m_rec) CurrentImpl()->BodyChanged(m_rec, true);
}

void Rigidbody::ResetCenterOfMass() {
  if (!m_comSet) return;
  m_comSet = false;
  if (m_rec) CurrentImpl()->BodyChanged(m_rec, true);
}

Vector3 Rigidbody::worldCenterOfMass() const { return transform()->TransformPoint(centerOfMass()); }

Vector3 Rigidbody::inertiaTensor() const {
  // The stored inertia is for a mass of 1 kg, so 0.4 on an axis with mass 10 gives 4.
  if (BodyRec* b = Live(this, m_rec)) return b->unitInertia * m_mass;
  return Vector3::zero();
}

Vector3 Rigidbody::position() const { return transform()->position(); }
Quaternion Rigidbody::rotation() const { return transform()->rotation(); }

void Rigidbody::set_position(const Vector3& p) {
  if (Refuse(p.IsFinite(), "position")) return;
  transform()->set_position(p);
}

void Rigidbody::set_rotation(const Quaternion& r) { transform()->set_rotation(r); }

void Rigidbody::MovePosition(const Vector3& p) {
  if (Refuse(p.IsFinite(), "move")) return;
  if (!m_rec) {
    transform()->set_position(p);
    return;
  }
  // With a record, the target is only noted for the world to act on, and the transform does not
  // move yet. Position and rotation have separate flags, so either can be requested alone.
  m_rec->movePosition = true;
  m_rec->moveTarget.p = p;
}

void Rigidbody::MoveRotation(const Quaternion& r) {
  if (!m_rec) {
    transform()->set_rotation(r);
    return;
  }
  m_rec->moveRotation = true;
  m_rec->moveTarget.q = r.Normalized();
}

void Rigidbody::AddForce(const Vector3& f, ForceMode mode) {
  if (Refuse(f.IsFinite(), "force")) return;
  BodyRec* b = Live(this, m_rec);
  if (!b || b->builtKinematic || f.SqrMagnitude() == 0.0f) return;
  btRigidBody* rb = b->rb.get();
  switch (mode) {
    case ForceMode::Force: rb->applyCentralForce(ToBt(f)); break;
    // Bullet divides forces and impulses by mass, so the two modes that ignore mass multiply by it
    // first: an acceleration of 2 on 5 kg becomes a force of 10. Forces act over the next step,
    // impulses change the velocity at once.
    case ForceMode::Acceleration: rb->applyCentralForce(ToBt(f * m_mass)); break;
    case ForceMode::Impulse: rb->applyCentralImpulse(ToBt(f)); break;
    case ForceMode::VelocityChange: rb->applyCentralImpulse(ToBt(f * m_mass)); break;
  }
  rb->activate(true);
}

void Rigidbody::AddRelativeForce(const Vector3& f, ForceMode mode) { AddForce(transform()->rotation() * f, mode); }

void Rigidbody::AddTorque(const Vector3& t, ForceMode mode) {
  if (Refuse(t.IsFinite(), "torque")) return;
  BodyRec* b = Live(this, m_rec);
  if (!b || b->builtKinematic || t.SqrMagnitude() == 0.0f) return;
  btRigidBody* rb = b->rb.get();
  switch (mode) {
    case ForceMode::Force: rb->applyTorque(ToBt(t)); break;
    // Inertia plays the part that mass plays in AddForce, and it depends on the axis, so a tensor
    // product replaces the plain factor.
    case ForceMode::Acceleration: rb->applyTorque(WorldInertiaTimes(rb, ToBt(t))); break;
    case ForceMode::Impulse: rb->applyTorqueImpulse(ToBt(t)); break;
    case ForceMode::VelocityChange: rb->applyTorqueImpulse(WorldInertiaTimes(rb, ToBt(t))); break;
  }
  rb->activate(true);
}

void Rigidbody::AddRelativeTorque(const Vector3& t, ForceMode mode) { AddTorque(transform()->rotation() * t, mode); }

void Rigidbody::AddForceAtPosition(const Vector3& f, const Vector3& p, ForceMode mode) {
  if (Refuse(f.IsFinite() && p.IsFinite(), "force")) return;
  BodyRec* b = Live(this, m_rec);
  if (!b || b->builtKinematic || f.SqrMagnitude() == 0.0f) return;
  btRigidBody* rb = b->rb.get();
  // Bullet wants the lever arm from the centre of mass, in world axes. A force whose line misses
  // that centre also turns the body.
  btVector3 rel = ToBt(p) - rb->getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: rb->applyForce(ToBt(f), rel); break;
    case ForceMode::Acceleration: rb->applyForce(ToBt(f * m_mass), rel); break;
    case ForceMode::Impulse: rb->applyImpulse(ToBt(f), rel); break;
    case ForceMode::VelocityChange: rb->applyImpulse(ToBt(f * m_mass), rel); break;
  }
  rb->activate(true);
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& p) const {
  if (BodyRec* b = Live(this, m_rec))
    return FromBt(b->rb->getVelocityInLocalPoint(ToBt(p) - b->rb->getCenterOfMassPosition()));
  // Without a live body the same rule is applied to the stored velocities: with no linear part,
  // spin (0, 2, 0) and an offset of (3, 0, 0), the point moves at (0, 0, -6).
  return m_velocity + Vector3::Cross(m_angularVelocity, p - worldCenterOfMass());
}

Vector3 Rigidbody::GetRelativePointVelocity(const Vector3& local) const {
  return GetPointVelocity(transform()->TransformPoint(local));
}

void Rigidbody::Sleep() {
  BodyRec* b = Live(this, m_rec);
  if (!b || b->builtKinematic) return;
  // The velocities are cleared before the state changes, so the body does not resume its old
  // motion when something wakes it.
  b->rb->setLinearVelocity(btVector3(0, 0, 0));
  b->rb->setAngularVelocity(btVector3(0, 0, 0));
  b->rb->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  if (BodyRec* b = Live(this, m_rec)) b->rb->activate(true);
}

bool Rigidbody::IsSleeping() const {
  BodyRec* b = Live(this, m_rec);
  // Kinematic bodies and components without a live body count as awake.
  return b && !b->builtKinematic && !b->rb->isActive();
}

}  // namespace furrow
