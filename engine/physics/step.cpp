// The physics step: placements in and the wheels (before the behaviours' fixed step); then
// placements in again, one Bullet step, placements out, contacts.
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/world_impl.h"

namespace furrow {

using namespace physics_detail;

namespace {

// The position limit equals 0.01 mm. The absolute value of the dot product makes q and -q count as
// equal, since they are the same rotation.
bool Differs(const Pose& a, const Pose& b) {
  return (a.p - b.p).SqrMagnitude() > 1e-10f || std::fabs(Quaternion::Dot(a.q, b.q)) < 0.9999999f;
}

// A root has depth 0 and its child 1; PostStepBodies sorts by this.
int DepthOf(const Transform* t) {
  int d = 0;
  for (const Transform* p = t->parent(); p; p = p->parent()) ++d;
  return d;
}

}  // namespace

// Bullet wants the point relative to the centre of mass. A missing or unbuilt body gives zero, as
// for ground that stands still.
Vector3 PhysicsWorld::Impl::PointVelocity(const BodyRec* b, const Vector3& p) const {
  if (!b || !b->rb) return Vector3::zero();
  return FromBt(b->rb->getVelocityInLocalPoint(ToBt(p) - b->rb->getCenterOfMassPosition()));
}

// The order matters: queued placements, moved statics and body placements go in first, so the
// joints and the wheel casts see the current scene. Setting prepared at the end stops Step from
// doing it all again. A dt that is zero, negative or not finite is refused.
void PhysicsWorld::Impl::PrepareStep(float dt) {
  if (!(dt > 0.0f) || !std::isfinite(dt)) return;
  Flush();
  // A non-finite gravity is ignored and the last applied value stays in force.
  if (Physics::gravity != appliedGravity && Physics::gravity.IsFinite()) {
    appliedGravity = Physics::gravity;
    world.setGravity(ToBt(appliedGravity));
    for (auto& b : bodies)
      if (b->rb) ApplyBodyProps(b.get());
  }
  for (size_t i = 0; i < mobiles.size(); ++i) CheckStatic(mobiles[i]);
  CheckMovedStatics();
  // Cleared here and not in Step: a move taken up by the PreStepBodies call below must still be
  // marked when PostStepBodies runs after the simulation.
  for (auto& b : bodies) b->writeBack = false;
  PreStepBodies();
  Flush();
  UpdateJoints();
  StepWheels(dt);
  prepared = true;
}

// Runs PrepareStep itself if it was not called first. PreStepBodies runs again here, but
// transforms unchanged since then are passed over by their version numbers.
void PhysicsWorld::Impl::Step(float dt) {
  if (!(dt > 0.0f) || !std::isfinite(dt)) return;
  if (!prepared) PrepareStep(dt);
  prepared = false;
  // What the behaviours' fixed step placed or added goes in before the simulation steps.
  Flush();
  PreStepBodies();
  Flush();
  UpdateJoints();
  for (auto& bp : bodies) {
    BodyRec* b = bp.get();
    if (!b->inWorld) continue;
    // Taken after the placements went in, so a body teleported by code starts the step from its
    // new place. PostStepBodies goes back to prePose for frozen axes and broken states.
    b->preVelocity = FromBt(b->rb->getLinearVelocity());
    b->preSpin = FromBt(b->rb->getAngularVelocity());
    b->preCom = FromBt(b->rb->getCenterOfMassPosition());
    b->prePose = BodyObjectPose(b);
  }
  // With zero substeps Bullet takes a single step of exactly dt, without splitting or
  // interpolating it.
  world.stepSimulation(dt, 0);
  PostStepBodies();
  // Retired shapes and records are held until Bullet has finished the step, and released before
  // contacts are gathered.
  graveyard.clear();
  deadColliders.clear();
  deadBodies.clear();
  GatherContacts();
  DispatchEvents();
}

// Carries changes made by code into Bullet, in order: colliders shifted within the body, then a
// new placement of the body, then a pending move. The bounds are refreshed once at the end if any
// of them happened.
void PhysicsWorld::Impl::PreStepBodies() {
  for (auto& bp : bodies) {
    BodyRec* b = bp.get();
    if (!b->inWorld) continue;
    btRigidBody* rb = b->rb.get();
    Transform* t = b->tr;
    // Colliders moved inside the body by code or animation, or given another parent.
    bool childMoved = false;
    Pose inv;
    bool haveInv = false;
    for (size_t i = 0; i < b->colliders.size(); ++i) {
      ColliderRec* r = b->colliders[i];
      uint32_t v = r->tr->Version();
      if (v == r->version) continue;
      r->version = v;
      // Such a collider needs a different body or a new shape, so it is queued and not adjusted in
      // place.
      if ((r->tr != t && FindBody(r) != b) || (r->tr->lossyScale() - r->scale).SqrMagnitude() > 1e-10f) {
        Queue(r);
        continue;
      }
      if (r->kind == ColliderShape::Wheel || !r->shape) continue;
      if (!haveInv) {
        inv = WorldPoseOf(t).Inverse();
        haveInv = true;
      }
      // If the collider merely moved along with its body, this pose comes out as before and
      // Differs ends the work there.
      Pose local = inv * (WorldPoseOf(r->tr) * r->shapeInObject);
      if (!Differs(local, r->localInBody)) continue;
      r->localInBody = local;
      // Children of the compound are stored relative to the centre of mass, hence the extra
      // offset.
      if (!r->trigger && r->child >= 0)
        b->compound->updateChildTransform(r->child, ToBt(Offset(b->com * -1.0f) * local));
      childMoved = true;
    }
    uint32_t v = t->Version();
    if (v != b->version) {
      // Placed by code: the body jumps there, keeping its velocity.
      b->version = v;
      // Both transforms are set because Bullet derives a kinematic body's velocity from the gap
      // between them; closing it makes this a jump and not a very fast sweep.
      btTransform xf = ToBt(WorldPoseOf(t) * Offset(b->com));
      rb->setCenterOfMassTransform(xf);
      rb->setInterpolationWorldTransform(xf);
      if (!b->builtKinematic) rb->activate(true);
      childMoved = true;
    }
    if (b->movePosition || b->moveRotation) {
      // Starting from the current pose, which includes any teleport above, keeps the rotation when
      // only the position is to move, and the reverse.
      Pose target = BodyObjectPose(b);
      if (b->movePosition) target.p = b->moveTarget.p;
      if (b->moveRotation) target.q = b->moveTarget.q;
      b->movePosition = b->moveRotation = false;
      btTransform xf = ToBt(target * Offset(b->com));
      if (b->builtKinematic) {
        rb->setWorldTransform(xf);  // Bullet derives the velocity of the move from this
      } else {
        rb->setCenterOfMassTransform(xf);
        rb->activate(true);
      }
      // PostStepBodies skips kinematic bodies unless this is set, so the object would otherwise
      // stay behind.
      b->writeBack = true;
      childMoved = true;
    }
    if (childMoved) world.updateSingleAabb(rb);
  }
}

// Each wheel is a ray from its mount down the wheel's own axis, with a spring and damper pushing
// along that axis. Rpm and spin are read from the collider and stored back, so they carry over
// between steps, even while the wheel has no active body.
void PhysicsWorld::Impl::StepWheels(float dt) {
  for (ColliderRec* r : wheels) {
    WheelCollider& w = WorldAccess::Wheel(*r->comp);
    BodyRec* b = r->body;
    float rpm = WorldAccess::WheelRpm(w);
    float spin = WorldAccess::WheelSpin(w);
    if (!b || !b->inWorld || !r->comp->isActiveAndEnabled()) {
      WorldAccess::SetWheelState(w, false, WheelHit{}, 0.0f, rpm, spin, 0.0f);
      continue;
    }
    Transform* t = r->tr;
    Quaternion q = t->rotation();
    Vector3 up = q * Vector3::up();
    Vector3 mount = t->TransformPoint(w.center());
    float radius = w.radius();
    float travel = w.suspensionDistance();
    float length = radius + travel;
    // The body's mass shared equally among its wheels: 1200 kg on four gives 300.
    float sprungAuto = b->comp->mass() / static_cast<float>(std::max<size_t>(1, b->wheels.size()));
    SolidHit hit;
    bool grounded = length > 0.0f && CastSolid(mount, up * -1.0f, length, Physics::kDefaultRaycastLayers, b, hit);
    WheelHit wh;
    float compression = 0.0f;
    if (grounded) {
      // With radius 0.3 and travel 0.2 the ray is 0.5 long, so a hit at 0.4 means a compression of
      // 0.1.
      compression = length - hit.distance;
      BodyRec* ground = hit.rec->body;
      Vector3 vMount = PointVelocity(b, mount);
      Vector3 vGround = ground ? PointVelocity(ground, hit.point) : Vector3::zero();
      Vector3 rel = vMount - vGround;
      JointSpring s = w.suspensionSpring();
      // Positive while the mount nears the ground, which adds to the push. On rebound it takes
      // away from it, and the clamp below keeps the suspension from pulling the body down.
      float closing = -Vector3::Dot(rel, up);
      float force = std::max(0.0f, s.spring * compression + s.damper * closing);
      if (!std::isfinite(force)) force = 0.0f;
      btRigidBody* rb = b->rb.get();
      if (force > 0.0f && !b->builtKinematic && rb->isActive())
        rb->applyForce(ToBt(up * force), ToBt(mount) - rb->getCenterOfMassPosition());
      // The ground body gets the opposite push at the contact point, unless it is kinematic or
      // asleep.
      if (force > 0.0f && ground && !ground->builtKinematic && ground->rb->isActive())
        ground->rb->applyForce(ToBt(up * -force), ToBt(hit.point) - ground->rb->getCenterOfMassPosition());
      Vector3 fwd, side;
      WheelCollider::TyreAxes(q, w.steerAngle(), hit.normal, fwd, side);
      wh.collider = Ref<Collider>(hit.rec->comp);
      wh.point = hit.point;
      wh.normal = hit.normal;
      wh.forwardDir = fwd;
      wh.sidewaysDir = side;
      wh.force = force;
      // Rolling without slip over the ground.
      float omega = radius > 0.0f ? Vector3::Dot(rel, fwd) / radius : 0.0f;
      // At 3 m/s over a radius of 0.3 the wheel turns at 10 rad/s, about 95.5 rpm.
      rpm = omega * 60.0f / (2.0f * Mathf::PI);
    } else {
      // In the air the torques spin the wheel's own mass.
      float inertia = std::max(1e-4f, 0.5f * w.mass() * radius * radius);
      float omega = rpm * 2.0f * Mathf::PI / 60.0f;
      omega += w.motorTorque() / inertia * dt;
      float brake = std::max(0.0f, w.brakeTorque()) / inertia * dt;
      // A brake can take away no more than the spin that is left, so it stops the wheel and never
      // reverses it.
      omega = std::fabs(omega) <= brake ? 0.0f : omega - Mathf::Sign(omega) * brake;
      rpm = omega * 60.0f / (2.0f * Mathf::PI);
    }
    if (!std::isfinite(rpm)) rpm = 0.0f;
    // One rpm is 6 degrees per second, so 100 rpm over 0.02 s adds 12 degrees. The result keeps
    // its sign, so a wheel rolling backwards can have a negative angle.
    spin = std::fmod(spin + rpm * 6.0f * dt, 360.0f);
    WorldAccess::SetWheelState(w, grounded, wh, compression, rpm, spin, sprungAuto);
  }
}

void PhysicsWorld::Impl::PostStepBodies() {
  // Parents first, so a body riding inside another's hierarchy is written last.
  std::vector<BodyRec*> order;
  order.reserve(bodies.size());
  for (auto& bp : bodies) {
    BodyRec* b = bp.get();
    if (!b->inWorld) continue;
    // Sleeping bodies and kinematic ones without a pending move have nothing new to write.
    if (b->builtKinematic ? !b->writeBack : !b->rb->isActive()) continue;
    b->depth = DepthOf(b->tr);
    order.push_back(b);
  }
  if (order.size() > 1)
    std::stable_sort(order.begin(), order.end(), [](const BodyRec* x, const BodyRec* y) { return x->depth < y->depth; });
  for (BodyRec* b : order) {
    btRigidBody* rb = b->rb.get();
    Rigidbody* c = b->comp;
    if (!b->builtKinematic) {
      btVector3 w = rb->getAngularVelocity();
      float maxW = c->maxAngularVelocity();
      btScalar len = w.length();
      // Scales the whole vector, so the axis of the spin is kept.
      if (len > maxW && len > 0) rb->setAngularVelocity(w * (maxW / len));
      RigidbodyConstraints k = c->constraints();
      if (k != RigidbodyConstraints::None) {
        // Freezes hold exactly, whatever the solver did.
        Pose pose = BodyObjectPose(b);
        const Pose& pre = b->prePose;
        const RigidbodyConstraints posFlags[3] = {RigidbodyConstraints::FreezePositionX,
                                                  RigidbodyConstraints::FreezePositionY,
                                                  RigidbodyConstraints::FreezePositionZ};
        const RigidbodyConstraints rotFlags[3] = {RigidbodyConstraints::FreezeRotationX,
                                                  RigidbodyConstraints::FreezeRotationY,
                                                  RigidbodyConstraints::FreezeRotationZ};
        btVector3 v = rb->getLinearVelocity(), av = rb->getAngularVelocity();
        for (int i = 0; i < 3; ++i) {
          if (HasFreeze(k, posFlags[i])) {
            pose.p[i] = pre.p[i];
            v[i] = 0;
          }
          if (HasFreeze(k, rotFlags[i])) av[i] = 0;
        }
        // The rotation is put back only when all three axes are frozen; with one or two, just the
        // spin about them is removed.
        if (HasFreeze(k, RigidbodyConstraints::FreezeRotation)) pose.q = pre.q;
        rb->setLinearVelocity(v);
        rb->setAngularVelocity(av);
        btTransform xf = ToBt(pose * Offset(b->com));
        rb->setCenterOfMassTransform(xf);
        rb->setInterpolationWorldTransform(xf);
      }
    }
    Pose pose = BodyObjectPose(b);
    bool finite = pose.p.IsFinite() && std::isfinite(pose.q.x) && std::isfinite(pose.q.y) && std::isfinite(pose.q.z) &&
                  std::isfinite(pose.q.w) && FromBt(rb->getLinearVelocity()).IsFinite() &&
                  FromBt(rb->getAngularVelocity()).IsFinite();
    if (!finite) {
      // Something fed the solver a bad number: put the body back and stop it rather than
      // let the value spread through the scene.
      Log::Error("physics: the body of " + (c->gameObject() ? c->gameObject()->name : std::string("?")) +
                 " reached a non-finite state; it is put back where it was and stopped");
      // The skipped write below also keeps the bad pose out of the transform.
      btTransform xf = ToBt(b->prePose * Offset(b->com));
      rb->setCenterOfMassTransform(xf);
      rb->setInterpolationWorldTransform(xf);
      rb->setLinearVelocity(btVector3(0, 0, 0));
      rb->setAngularVelocity(btVector3(0, 0, 0));
      rb->clearForces();
      continue;
    }
    b->tr->SetPositionAndRotation(pose.p, pose.q);
  }
  // What was just written is not a move by code.
  for (BodyRec* b : order) {
    // Done after the last write, because writing one body can change the version of another nested
    // in it. Without this the next PreStepBodies would take the results for teleports and wake the
    // bodies.
    b->version = b->tr->Version();
    for (ColliderRec* r : b->colliders) r->version = r->tr->Version();
  }
}

}  // namespace furrow
