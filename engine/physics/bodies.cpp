// Rigid bodies in Bullet: a compound of the body's solid colliders around its centre of mass,
// re-added when it turns kinematic or loses its last solid, and its mass, damping, freezes
// and gravity.
#include <algorithm>
#include <cmath>

#include "engine/physics/world_impl.h"

namespace furrow {

using namespace physics_detail;

namespace {
// Bullet keeps (1 - damping) of the velocity per second, so 1 - exp(-drag) makes it decay as
// exp(-drag * t): a drag of 1 gives about 0.63 and leaves 37% after one second. Zero, negative or
// non-finite drag gives no damping.
float Damping(float perSecond) {
  if (!std::isfinite(perSecond) || perSecond <= 0.0f) return 0.0f;
  return std::min(1.0f, 1.0f - std::exp(-perSecond));
}
}  // namespace

// Sorts the colliders into solids, triggers and wheels, then refits the same Bullet body around
// the new centre of mass while carrying its motion over. A body built for the first time starts
// from the velocities pending on the component.
void PhysicsWorld::Impl::RebuildBody(BodyRec* b) {
  b->dirty = false;
  Rigidbody* c = b->comp;
  bool had = b->rb != nullptr;
  Vector3 v, w, oldCom;
  if (had) {
    v = FromBt(b->rb->getLinearVelocity());
    w = FromBt(b->rb->getAngularVelocity());
    oldCom = FromBt(b->rb->getWorldTransform().getOrigin());
  } else {
    v = WorldAccess::PendingVelocity(*c);
    w = WorldAccess::PendingSpin(*c);
  }
  Pose objPose = WorldPoseOf(b->tr);
  Pose inv = objPose.Inverse();
  std::vector<ColliderRec*> oldSolids = b->solids;
  b->solids.clear();
  b->triggers.clear();
  b->wheels.clear();
  for (ColliderRec* r : b->colliders) {
    if (r->kind == ColliderShape::Wheel) {
      b->wheels.push_back(r);
      continue;
    }
    if (!r->shape) continue;
    r->localInBody = inv * (WorldPoseOf(r->tr) * r->shapeInObject);
    r->version = r->tr->Version();
    (r->trigger ? b->triggers : b->solids).push_back(r);
  }

  ComputeMassDistribution(b);

  bool placeholder = b->solids.empty();
  bool kinematic = c->isKinematic();
  // Bullet takes the filter group and mask when a body is added, so a change of kinematic state,
  // or to or from the placeholder, needs a removal and a new add. Other rebuilds keep the
  // broadphase proxy.
  bool reAdd = !b->inWorld || placeholder != b->builtPlaceholder || kinematic != b->builtKinematic;
  if (b->inWorld && reAdd) {
    world.removeRigidBody(b->rb.get());
    b->inWorld = false;
  }
  if (!b->compound) b->compound = std::make_unique<btCompoundShape>();
  while (b->compound->getNumChildShapes() > 0) b->compound->removeChildShapeByIndex(b->compound->getNumChildShapes() - 1);
  for (size_t i = 0; i < b->solids.size(); ++i) {
    ColliderRec* r = b->solids[i];
    // Bullet puts a body's origin at its centre of mass, so children shift by -com: with com (0,
    // 1, 0), a collider at (0, 3, 0) becomes a child at (0, 2, 0). Child order must match solids,
    // because RecOfManifold finds the touched collider by child index.
    b->compound->addChildShape(ToBt(Offset(b->com * -1.0f) * r->localInBody), r->shape.get());
    r->child = static_cast<int>(i);
  }
  if (!b->placeholder) b->placeholder = std::make_unique<btSphereShape>(0.05f);
  btCollisionShape* shape = placeholder ? static_cast<btCollisionShape*>(b->placeholder.get()) : b->compound.get();
  Pose bodyPose = objPose * Offset(b->com);
  if (!b->rb) {
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shape, btVector3(1, 1, 1));
    b->rb = std::make_unique<btRigidBody>(info);
    b->rb->setUserIndex(kBodyObject);
    b->rb->setUserPointer(b);
  } else {
    b->rb->setCollisionShape(shape);
  }
  b->rb->setCenterOfMassTransform(ToBt(bodyPose));
  b->rb->setInterpolationWorldTransform(ToBt(bodyPose));
  b->builtKinematic = kinematic;
  b->builtPlaceholder = placeholder;
  // Reads builtKinematic, so that field has to be set first.
  ApplyBodyProps(b);
  // On a spinning body the new centre of mass moves at another speed than the old one: with w (0,
  // 0, 2) and a shift of (1, 0, 0), v gains (0, 2, 0).
  if (had) v += Vector3::Cross(w, bodyPose.p - oldCom);
  if (kinematic) v = w = Vector3::zero();
  b->rb->setLinearVelocity(ToBt(v));
  b->rb->setAngularVelocity(ToBt(w));
  b->rb->setInterpolationLinearVelocity(ToBt(v));
  b->rb->setInterpolationAngularVelocity(ToBt(w));
  if (reAdd) {
    int group = kinematic ? btBroadphaseProxy::KinematicFilter : btBroadphaseProxy::DefaultFilter;
    int mask = kinematic ? (btBroadphaseProxy::AllFilter ^ (btBroadphaseProxy::StaticFilter | btBroadphaseProxy::KinematicFilter))
                         : btBroadphaseProxy::AllFilter;
    // Zero filters keep the placeholder sphere out of collision pairs while the body can still
    // move.
    if (placeholder) group = mask = 0;
    world.addRigidBody(b->rb.get(), group, mask);
    if (kinematic) b->rb->forceActivationState(DISABLE_DEACTIVATION);
    else b->rb->activate(true);
    b->inWorld = true;
  } else {
    // Cached pairs hold collision algorithms made for the old children, so they are dropped when
    // the list of solids changes.
    if (oldSolids != b->solids)
      broadphase.getOverlappingPairCache()->cleanProxyFromPairs(b->rb->getBroadphaseHandle(), &dispatcher);
    world.updateSingleAabb(b->rb.get());
  }
  b->version = b->tr->Version();
  RefreshJointFrames(b);
}

void PhysicsWorld::Impl::ApplyBodyProps(BodyRec* b) {
  Rigidbody* c = b->comp;
  btRigidBody* rb = b->rb.get();
  bool kin = b->builtKinematic;
  int flags = rb->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  flags = kin ? (flags | btCollisionObject::CF_KINEMATIC_OBJECT) : (flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
  rb->setCollisionFlags(flags);
  if (kin) {
    rb->setMassProps(0.0f, btVector3(0, 0, 0));
  } else {
    rb->setMassProps(c->mass(), ToBt(b->unitInertia * c->mass()));
    // Lets a body that was kinematic sleep again; setActivationState would not leave this state,
    // hence the forced call.
    if (rb->getActivationState() == DISABLE_DEACTIVATION) rb->forceActivationState(ACTIVE_TAG);
  }
  rb->updateInertiaTensor();
  rb->setDamping(Damping(c->drag()), Damping(c->angularDrag()));
  RigidbodyConstraints k = c->constraints();
  btVector3 lin(HasFreeze(k, RigidbodyConstraints::FreezePositionX) ? 0 : 1,
                HasFreeze(k, RigidbodyConstraints::FreezePositionY) ? 0 : 1,
                HasFreeze(k, RigidbodyConstraints::FreezePositionZ) ? 0 : 1);
  btVector3 ang(HasFreeze(k, RigidbodyConstraints::FreezeRotationX) ? 0 : 1,
                HasFreeze(k, RigidbodyConstraints::FreezeRotationY) ? 0 : 1,
                HasFreeze(k, RigidbodyConstraints::FreezeRotationZ) ? 0 : 1);
  rb->setLinearFactor(lin);
  rb->setAngularFactor(ang);
  // The factors act on forces and impulses, so velocity already present along a frozen axis is
  // removed here.
  rb->setLinearVelocity(rb->getLinearVelocity() * lin);
  rb->setAngularVelocity(rb->getAngularVelocity() * ang);
  // No gyroscopic term: spinning bodies keep their axis as in the usual game engines.
  rb->setFlags(c->useGravity() ? 0 : BT_DISABLE_WORLD_GRAVITY);
  // Bullet stores gravity as a force, acceleration times mass, so this has to follow setMassProps.
  rb->setGravity(c->useGravity() && !kin ? ToBt(appliedGravity) : btVector3(0, 0, 0));
  rb->setSleepingThresholds(0.1f, 0.1f);
}

}  // namespace furrow
