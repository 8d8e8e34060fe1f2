// What a behaviour receives in OnCollisionEnter / Stay / Exit: the other collider, its body,
// the contact points and the speed of the impact.
#pragma once

#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace furrow {

struct ContactPoint {
  Vector3 point;
  // Points from the other collider toward this one.
  Vector3 normal;
  // Negative while the shapes overlap.
  float separation = 0.0f;
  Ref<Collider> thisCollider;
  Ref<Collider> otherCollider;
};

// Seen from one side of a touching pair: everything here describes the OTHER side.
struct Collision {
  Ref<Collider> collider;
  Ref<Rigidbody> rigidbody;
  std::vector<ContactPoint> contacts;  // empty in OnCollisionExit
  // Velocity of the other side minus this side's at the contact, from before the step (so an
  // impact reads at full speed even though the step has already stopped it).
  Vector3 relativeVelocity;
  // Total impulse the step applied to this side, in newton seconds.
  Vector3 impulse;

  GameObject* gameObject() const;  // the other collider's object
  Transform* transform() const;    // the other body's transform, else the other collider's
  int contactCount() const { return static_cast<int>(contacts.size()); }
  ContactPoint GetContact(int index) const;
};

}  // namespace furrow
