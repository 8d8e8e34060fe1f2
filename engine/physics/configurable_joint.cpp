/*
 * Registers the joint with the physics world while it is enabled, and reports whether it is joined
 * and where its anchors are; the constraint itself is kept in the world's record.
 */
#include "engine/physics/world_impl.h"

namespace furrow {

using namespace physics_detail;

ConfigurableJoint::~ConfigurableJoint() {
  if (m_rec)
    if (auto* w = CurrentImpl()) w->RemoveJoint(this);
}

void ConfigurableJoint::OnEnable() {
  if (auto* w = CurrentImpl()) w->AddJoint(this);
}

void ConfigurableJoint::OnDisable() {
  if (auto* w = CurrentImpl()) w->RemoveJoint(this);
}

// A record alone is not enough: its constraint may not have been made yet.
bool ConfigurableJoint::IsJoined() const { return m_rec && m_rec->constraint; }

Vector3 ConfigurableJoint::WorldAnchor() const { return transform()->TransformPoint(anchor); }

Vector3 ConfigurableJoint::WorldConnectedAnchor() const {
  if (Rigidbody* b = connectedBody.Get()) return b->transform()->TransformPoint(connectedAnchor);
  return connectedAnchor;
}

}  // namespace furrow
