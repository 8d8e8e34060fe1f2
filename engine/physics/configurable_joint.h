// A joint between this object's rigid body and a connected body (or the world when none):
// per-axis linear motion locked, limited or free, and angular limits per axis.
//
// The joint frame's X is `axis`, its Y is `secondaryAxis` (both in the object's local space).
// Angular X turns about X between lowAngularXLimit and highAngularXLimit; Y and Z turn about
// their axes within +-angularYLimit and +-angularZLimit. Angles count from the relative
// placement of the two bodies at the moment of joining. The joint is made at the first
// physics step (or query) after it is enabled, so fields set right after adding it count.
#pragma once

#include "engine/physics/rigidbody.h"

namespace furrow {

namespace physics_detail {
struct JointRec;
struct WorldAccess;
}  // namespace physics_detail

enum class ConfigurableJointMotion { Locked = 0, Limited = 1, Free = 2 };

struct SoftJointLimit {
  static constexpr bool kIsRecord = true;
  float limit = 0.0f;  // metres (linear) or degrees (angular)
  float bounciness = 0.0f;
  float contactDistance = 0.0f;
};

class ConfigurableJoint : public Behaviour {
 public:
  ~ConfigurableJoint() override;

  // Changing the connected body (or the anchor or axes) joins anew at the next step.
  Ref<Rigidbody> connectedBody;
  Vector3 anchor;  // in this object's local space
  Vector3 axis{1, 0, 0};
  Vector3 secondaryAxis{0, 1, 0};
  // In the connected body's local space (world space without one). With
  // autoConfigureConnectedAnchor it is computed when joining so that it meets the anchor.
  Vector3 connectedAnchor;
  bool autoConfigureConnectedAnchor = true;
  ConfigurableJointMotion xMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion yMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion zMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularXMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularYMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularZMotion = ConfigurableJointMotion::Free;
  SoftJointLimit linearLimit;
  SoftJointLimit lowAngularXLimit;
  SoftJointLimit highAngularXLimit;
  SoftJointLimit angularYLimit;
  SoftJointLimit angularZLimit;
  // Whether the two joined bodies still collide with each other.
  bool enableCollision = false;

  // True while the joint acts (both bodies simulated).
  bool IsJoined() const;
  // The anchor and the connected anchor in world space; their distance is how far the joint
  // is stretched.
  Vector3 WorldAnchor() const;
  Vector3 WorldConnectedAnchor() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend struct physics_detail::WorldAccess;
  physics_detail::JointRec* m_rec = nullptr;
};

}  // namespace furrow
