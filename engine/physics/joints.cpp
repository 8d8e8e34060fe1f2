// Configurable joints over Bullet's six-degree-of-freedom constraint.
#include <algorithm>
#include <cmath>

#include "engine/physics/world_impl.h"

namespace furrow {

using namespace physics_detail;

namespace {

bool SameLimit(const SoftJointLimit& a, const SoftJointLimit& b) {
  return a.limit == b.limit && a.bounciness == b.bounciness && a.contactDistance == b.contactDistance;
}

// Copies the component's settings so that UpdateJoints can compare them with the copy kept in
// `built` and tell which edits need work. `connected` holds a bare address used only for that
// comparison.
JointConfig Snapshot(const ConfigurableJoint& c) {
  JointConfig k;
  k.motion[0] = c.xMotion;
  k.motion[1] = c.yMotion;
  k.motion[2] = c.zMotion;
  k.motion[3] = c.angularXMotion;
  k.motion[4] = c.angularYMotion;
  k.motion[5] = c.angularZMotion;
  k.linear = c.linearLimit;
  k.lowX = c.lowAngularXLimit;
  k.highX = c.highAngularXLimit;
  k.limY = c.angularYLimit;
  k.limZ = c.angularZLimit;
  k.enableCollision = c.enableCollision;
  k.anchor = c.anchor;
  k.axis = c.axis;
  k.secondaryAxis = c.secondaryAxis;
  k.connectedAnchor = c.connectedAnchor;
  k.autoAnchor = c.autoConfigureConnectedAnchor;
  k.connected = c.connectedBody.Control().get();
  return k;
}

// The joint frame in the object's axes: X along `axis`, Y along `secondaryAxis` made square to it.
Quaternion FrameRotation(Vector3 x, Vector3 y) {
  x = x.Normalized();
  // A normalised vector has squared length near 1, so less than 0.5 means `axis` gave no
  // direction; the X axis stands in.
  if (x.SqrMagnitude() < 0.5f) x = Vector3::right();
  y = y - x * Vector3::Dot(x, y);
  // A secondary axis parallel to x leaves nothing after the projection. The replacement is up or,
  // when x is nearly vertical, forward: x = (0, 1, 0) gives y = (0, 0, 1).
  if (y.SqrMagnitude() < 1e-8f) y = std::fabs(x.y) < 0.9f ? Vector3::up() - x * x.y : Vector3::forward() - x * x.z;
  y = y.Normalized();
  Vector3 z = Vector3::Cross(x, y);
  btMatrix3x3 m(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
  btQuaternion q;
  m.getRotation(q);
  return FromBt(q);
}

constexpr float kFreeLo = 1.0f, kFreeHi = -1.0f;  // Bullet: lower above upper means free

}  // namespace

namespace physics_detail {

// A difference here costs a rebuild of the constraint. With autoAnchor on, connectedAnchor is
// skipped because Join computes it.
bool JointConfig::SameFrames(const JointConfig& o) const {
  return anchor == o.anchor && axis == o.axis && secondaryAxis == o.secondaryAxis && autoAnchor == o.autoAnchor &&
         (autoAnchor || connectedAnchor == o.connectedAnchor) && connected == o.connected;
}

// A difference here can be put on the live constraint, so the joint keeps the zero pose taken by
// Join.
bool JointConfig::SameLimits(const JointConfig& o) const {
  for (int i = 0; i < 6; ++i)
    if (motion[i] != o.motion[i]) return false;
  return SameLimit(linear, o.linear) && SameLimit(lowX, o.lowX) && SameLimit(highX, o.highX) &&
         SameLimit(limY, o.limY) && SameLimit(limZ, o.limZ) && enableCollision == o.enableCollision;
}

}  // namespace physics_detail

// Only registers the joint; UpdateJoints makes the constraint once the bodies are in the world.
// `joints` owns the record, whose address stays the same when the vector grows.
void PhysicsWorld::Impl::AddJoint(ConfigurableJoint* c) {
  if (WorldAccess::Rec(*c) || !c->gameObject()) return;
  auto rec = std::make_unique<JointRec>();
  rec->comp = c;
  rec->index = static_cast<int>(joints.size());
  WorldAccess::Rec(*c) = rec.get();
  joints.push_back(std::move(rec));
  dirty = true;
}

void PhysicsWorld::Impl::RemoveJoint(ConfigurableJoint* c) {
  JointRec* j = WorldAccess::Rec(*c);
  if (!j) return;
  WorldAccess::Rec(*c) = nullptr;
  Unjoin(j);
  // Read before the last record moves into this slot, since that move frees `j`. With 5 joints,
  // removing index 1 puts record 4 in slot 1 and sets its index to 1.
  size_t i = static_cast<size_t>(j->index);
  if (i + 1 != joints.size()) {
    joints[i] = std::move(joints.back());
    joints[i]->index = static_cast<int>(i);
  }
  joints.pop_back();
}

// Bullet measures a body's frame from its centre of mass, the object from its origin, so the
// offset is taken off: with com (0, 1, 0), a joint 1 up lands on Bullet's origin. No body means
// world space.
btTransform PhysicsWorld::Impl::BulletFrame(const BodyRec* b, const Pose& frame) const {
  return b ? ToBt(Offset(b->com * -1.0f) * frame) : ToBt(frame);
}

void PhysicsWorld::Impl::UpdateJoints() {
  for (size_t i = 0; i < joints.size(); ++i) {
    JointRec* j = joints[i].get();
    ConfigurableJoint* c = j->comp;
    Rigidbody* ownRb = c->GetComponent<Rigidbody>();
    BodyRec* own = ownRb ? WorldAccess::Rec(*ownRb) : nullptr;
    bool wantsBody = c->connectedBody.Control() != nullptr;
    Rigidbody* otherRb = c->connectedBody.Get();
    BodyRec* other = otherRb ? WorldAccess::Rec(*otherRb) : nullptr;
    // A connected body that was destroyed leaves the joint idle (it does not fall back to the world).
    bool ready = own && own->inWorld && (!wantsBody || (other && other->inWorld)) && own != other;
    if (j->constraint) {
      JointConfig now = Snapshot(*c);
      if (!ready || j->own != own || j->other != other || !now.SameFrames(j->built)) {
        Unjoin(j);
      } else if (!now.SameLimits(j->built)) {
        bool recollide = now.enableCollision != j->built.enableCollision;
        // Only in auto mode can this value differ here; `built` keeps the anchor its frames were
        // made from.
        now.connectedAnchor = j->built.connectedAnchor;
        j->built = now;
        ApplyJointLimits(j);
        if (recollide) {
          world.removeConstraint(j->constraint.get());
          world.addConstraint(j->constraint.get(), !c->enableCollision);
        }
      }
    }
    if (!j->constraint && ready) Join(j, own, other);
  }
}

// Takes the bodies' present relative rotation as zero: both frames share jointWorld's rotation, so
// angular limits count from the pose at this moment, and each rebuild sets a new zero.
void PhysicsWorld::Impl::Join(JointRec* j, BodyRec* own, BodyRec* other) {
  ConfigurableJoint* c = j->comp;
  Transform* ta = own->tr;
  Pose poseA = WorldPoseOf(ta);
  Vector3 anchorWorld = ta->TransformPoint(c->anchor);
  Pose jointWorld{anchorWorld, (poseA.q * FrameRotation(c->axis, c->secondaryAxis)).Normalized()};
  j->frameOwn = poseA.Inverse() * jointWorld;
  if (other) {
    Transform* tb = other->tr;
    if (c->autoConfigureConnectedAnchor) c->connectedAnchor = tb->InverseTransformPoint(anchorWorld);
    j->frameOther = WorldPoseOf(tb).Inverse() * Pose{tb->TransformPoint(c->connectedAnchor), jointWorld.q};
  } else {
    if (c->autoConfigureConnectedAnchor) c->connectedAnchor = anchorWorld;
    j->frameOther = Pose{c->connectedAnchor, jointWorld.q};
  }
  btRigidBody& rbOther = other ? *other->rb : btTypedConstraint::getFixedBody();
  // Angles read as this body's turn relative to the connected one.
  j->constraint = std::make_unique<btGeneric6DofSpring2Constraint>(rbOther, *own->rb, BulletFrame(other, j->frameOther),
                                                                   BulletFrame(own, j->frameOwn), RO_XYZ);
  j->own = own;
  j->other = other;
  // Taken after the automatic anchor is written to the component and before ApplyJointLimits,
  // which reads `built`.
  j->built = Snapshot(*c);
  ApplyJointLimits(j);
  world.addConstraint(j->constraint.get(), !c->enableCollision);
  own->rb->activate(true);
  if (other) other->rb->activate(true);
}

void PhysicsWorld::Impl::Unjoin(JointRec* j) {
  if (j->constraint) {
    // The world keeps a raw pointer to the constraint, so it must be removed before reset()
    // destroys it.
    world.removeConstraint(j->constraint.get());
    j->constraint.reset();
    if (j->own && j->own->rb) j->own->rb->activate(true);
    if (j->other && j->other->rb) j->other->rb->activate(true);
  }
  j->own = j->other = nullptr;
}

void PhysicsWorld::Impl::ApplyJointLimits(JointRec* j) {
  const JointConfig& k = j->built;
  btGeneric6DofSpring2Constraint* con = j->constraint.get();
  const float d2r = Mathf::Deg2Rad;
  float range[3];
  for (int i = 0; i < 3; ++i) {
    float lo = kFreeLo, hi = kFreeHi;
    if (k.motion[i] == ConfigurableJointMotion::Locked) lo = hi = 0.0f;
    else if (k.motion[i] == ConfigurableJointMotion::Limited) {
      lo = -std::fabs(k.linear.limit);
      hi = -lo;
    }
    con->setLimit(i, lo, hi);
  }
  for (int i = 0; i < 3; ++i) {
    ConfigurableJointMotion m = k.motion[3 + i];
    float lo = kFreeLo, hi = kFreeHi;
    if (m == ConfigurableJointMotion::Locked) {
      lo = hi = 0.0f;
    } else if (m == ConfigurableJointMotion::Limited) {
      if (i == 0) {
        lo = k.lowX.limit * d2r;
        hi = k.highX.limit * d2r;
        // Reversed limits would mean free to Bullet, so 30 and -10 become -10 to 30.
        if (lo > hi) std::swap(lo, hi);
      } else {
        hi = std::fabs((i == 1 ? k.limY.limit : k.limZ.limit)) * d2r;
        lo = -hi;
      }
      lo = std::max(lo, -Mathf::PI);
      hi = std::min(hi, Mathf::PI);
    }
    // A free axis counts as 100, above the widest limited range of 2 pi, so it can become the
    // middle only when all three are free. With X limited to 45 degrees either way (1.57), Y
    // locked (0) and Z free, Y is chosen.
    range[i] = m == ConfigurableJointMotion::Free ? 100.0f : hi - lo;
    con->setLimit(3 + i, lo, hi);
  }
  con->setBounce(3, std::max(k.lowX.bounciness, k.highX.bounciness));
  con->setBounce(4, k.limY.bounciness);
  con->setBounce(5, k.limZ.bounciness);
  // The middle axis of the angle decomposition cannot reach 90 degrees: give it the narrowest range.
  int middle = 0;
  for (int i = 1; i < 3; ++i)
    if (range[i] < range[middle]) middle = i;
  con->setRotationOrder(middle == 0 ? RO_YXZ : (middle == 1 ? RO_XYZ : RO_XZY));
  for (int axis = 0; axis < 6; ++axis) {
    con->setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, axis);
    con->setParam(BT_CONSTRAINT_STOP_CFM, 0.0f, axis);
  }
}

// The stored frames are relative to the objects' origins, so when b's centre of mass moves they
// only need converting again; the joint's zero pose stays.
void PhysicsWorld::Impl::RefreshJointFrames(BodyRec* b) {
  for (auto& j : joints)
    if (j->constraint && (j->own == b || j->other == b))
      j->constraint->setFrames(BulletFrame(j->other, j->frameOther), BulletFrame(j->own, j->frameOwn));
}

}  // namespace furrow
