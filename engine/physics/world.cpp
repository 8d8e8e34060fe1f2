// The world: Bullet set-up, registration of components, and putting colliders and bodies in place.
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/world_impl.h"

namespace furrow {

using namespace physics_detail;

namespace {

PhysicsWorld* g_current = nullptr;

const ColliderRec* RecOfShape(const btCollisionShape* s) {
  return s ? static_cast<const ColliderRec*>(s->getUserPointer()) : nullptr;
}

// Child shapes of compound bodies meet here before Bullet pairs them: the layer matrix.
bool ChildPairAllowed(const btCollisionShape* a, const btCollisionShape* b) {
  if (AllLayersCollide()) return true;
  const ColliderRec* ra = RecOfShape(a);
  const ColliderRec* rb = RecOfShape(b);
  if (!ra || !rb || !ra->comp || !rb->comp) return true;
  return LayersCollide(LayerOf(ra), LayerOf(rb));
}

const PhysicMaterial& MaterialOf(const btCollisionObjectWrapper* w) {
  static const PhysicMaterial kDefault;
  const ColliderRec* r = RecOfWrapper(w);
  if (r && r->comp && r->comp->sharedMaterial()) return *r->comp->sharedMaterial();
  return kDefault;
}

// New contact points take the friction and bounciness of the two colliders' materials.
bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                    const btCollisionObjectWrapper* w1, int, int) {
  const PhysicMaterial& m0 = MaterialOf(w0);
  const PhysicMaterial& m1 = MaterialOf(w1);
  cp.m_combinedFriction =
      CombineMaterialValue(m0.dynamicFriction, m0.frictionCombine, m1.dynamicFriction, m1.frictionCombine);
  cp.m_combinedRestitution = CombineMaterialValue(m0.bounciness, m0.bounceCombine, m1.bounciness, m1.bounceCombine);
  return true;
}

template <class T>
void EraseValue(std::vector<T*>& v, T* x) {
  auto it = std::find(v.begin(), v.end(), x);
  if (it != v.end()) v.erase(it);
}

float Damping(float perSecond) {
  if (!std::isfinite(perSecond) || perSecond <= 0.0f) return 0.0f;
  return std::min(1.0f, 1.0f - std::exp(-perSecond));
}

}  // namespace

namespace physics_detail {

PhysicsWorld::Impl* CurrentImpl() { return g_current ? &g_current->impl() : nullptr; }

const ColliderRec* RecOfWrapper(const btCollisionObjectWrapper* w) {
  if (const ColliderRec* r = RecOfShape(w->getCollisionShape())) return r;
  // Triangles of a static mesh arrive as temporary shapes; the object knows its collider.
  const btCollisionObject* o = w->getCollisionObject();
  if (o->getUserIndex() == kStaticObject) return static_cast<const ColliderRec*>(o->getUserPointer());
  return nullptr;
}

int LayerOf(const ColliderRec* r) {
  GameObject* go = r->comp ? r->comp->gameObject() : nullptr;
  return go ? go->layer : 0;
}

const std::vector<Behaviour*>& ListenerCache::Get(const GameObject* go) {
  const auto& comps = go->Components();
  bool same = comps.size() == snapshot.size();
  for (size_t i = 0; same && i < comps.size(); ++i) same = comps[i].get() == snapshot[i];
  for (size_t i = 0; same && i < listeners.size(); ++i) same = listeners[i]->InstanceId() == listenerIds[i];
  if (!same) {
    snapshot.clear();
    listeners.clear();
    listenerIds.clear();
    for (auto& c : comps) {
      snapshot.push_back(c.get());
      if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && (b->Hooks() & kHookContacts)) {
        listeners.push_back(b);
        listenerIds.push_back(b->InstanceId());
      }
    }
  }
  return listeners;
}

}  // namespace physics_detail

// ---------------------------------------------------------------- the world object

PhysicsWorld::PhysicsWorld() : m_impl(std::make_unique<Impl>()) {
  g_current = this;
  if (!Engine::Current()) return;
  Engine::Get().AddSubsystem(this);
  // Components enabled before the world existed join now.
  for (Scene* s : Engine::Get().LoadedScenes())
    for (GameObject* go : s->AllObjects(false))
      for (auto& c : go->Components()) {
        auto* b = dynamic_cast<Behaviour*>(c.get());
        if (!b || !b->isActiveAndEnabled()) continue;
        if (auto* rb = dynamic_cast<Rigidbody*>(b)) m_impl->AddBody(rb);
        else if (auto* col = dynamic_cast<Collider*>(b)) m_impl->AddCollider(col);
        else if (auto* j = dynamic_cast<ConfigurableJoint*>(b)) m_impl->AddJoint(j);
      }
}

PhysicsWorld::~PhysicsWorld() {
  if (Engine::Current()) Engine::Get().RemoveSubsystem(this);
  if (g_current == this) g_current = nullptr;
  m_impl.reset();
}

PhysicsWorld* PhysicsWorld::Current() { return g_current; }

void PhysicsWorld::OnPhysicsStep(float dt) { m_impl->Step(dt); }

void PhysicsWorld::UpdateWheels(float dt) {
  m_impl->Flush();
  m_impl->StepWheels(dt);
}

int PhysicsWorld::solverIterations() const { return m_impl->world.getSolverInfo().m_numIterations; }
void PhysicsWorld::set_solverIterations(int n) { m_impl->world.getSolverInfo().m_numIterations = std::clamp(n, 1, 200); }

PhysicsWorld::Stats PhysicsWorld::GetStats() const {
  Stats s;
  m_impl->Flush();
  s.bodies = m_impl->bodies.size();
  s.staticTriggers = m_impl->grid.Size();
  s.staticColliders = m_impl->statics.size() - s.staticTriggers;
  for (auto& j : m_impl->joints) s.joints += j->constraint ? 1 : 0;
  s.touchingPairs = m_impl->pairs.size();
  return s;
}

PhysicsWorld::Impl::Impl() {
  world.setForceUpdateAllAabbs(false);
  world.getSolverInfo().m_numIterations = 20;
  appliedGravity = Physics::gravity;
  world.setGravity(ToBt(appliedGravity));
  gContactAddedCallback = OnContactAdded;
  gCompoundChildShapePairCallback = ChildPairAllowed;
  gCompoundCompoundChildShapePairCallback = ChildPairAllowed;
  queryObject.setUserIndex(kQueryObject);
}

PhysicsWorld::Impl::~Impl() {
  for (auto& j : joints) {
    if (j->constraint) world.removeConstraint(j->constraint.get());
    j->constraint.reset();
    if (j->comp) WorldAccess::Rec(*j->comp) = nullptr;
  }
  for (auto& b : bodies) {
    if (b->inWorld) world.removeRigidBody(b->rb.get());
    if (b->comp) WorldAccess::Rec(*b->comp) = nullptr;
  }
  for (auto& c : colliders) {
    if (c->objectInWorld) world.removeCollisionObject(c->object.get());
    if (c->comp) WorldAccess::Rec(*c->comp) = nullptr;
  }
  joints.clear();
  bodies.clear();
  colliders.clear();
  deadBodies.clear();
  deadColliders.clear();
  graveyard.clear();
  // Bullet's hooks are global; leave them to a world that is still current.
  if (!g_current) {
    gContactAddedCallback = nullptr;
    gCompoundChildShapePairCallback = nullptr;
    gCompoundCompoundChildShapePairCallback = nullptr;
  }
}

// ---------------------------------------------------------------- registration

void PhysicsWorld::Impl::Queue(ColliderRec* r) {
  if (!r->queued) {
    r->queued = true;
    toPlace.push_back(r);
  }
  dirty = true;
}

void PhysicsWorld::Impl::AddCollider(Collider* c) {
  if (WorldAccess::Rec(*c) || !c->gameObject()) return;
  auto rec = std::make_unique<ColliderRec>();
  rec->comp = c;
  rec->tr = c->transform();
  rec->id = nextId++;
  rec->kind = c->shapeKind();
  rec->index = static_cast<int>(colliders.size());
  WorldAccess::Rec(*c) = rec.get();
  if (rec->kind == ColliderShape::Wheel) wheels.push_back(rec.get());
  Queue(rec.get());
  colliders.push_back(std::move(rec));
}

void PhysicsWorld::Impl::RemoveCollider(Collider* c) {
  ColliderRec* r = WorldAccess::Rec(*c);
  if (!r) return;
  WorldAccess::Rec(*c) = nullptr;
  // Partners still inside get their exit, while the collider can still be named; delivered
  // once the world is tidy again, since handlers may call back into it.
  std::vector<ContactEvent> exits;
  CollectExits(r, exits);
  Unplace(r);
  if (r->queued) EraseValue(toPlace, r);
  if (r->kind == ColliderShape::Wheel) EraseValue(wheels, r);
  // Bullet may still point at the shape (a body's compound until its rebuild).
  graveyard.push_back({std::move(r->shape), std::move(r->meshArray), std::move(r->meshVerts), std::move(r->meshIndices)});
  size_t i = static_cast<size_t>(r->index);
  std::unique_ptr<ColliderRec> owned = std::move(colliders[i]);
  if (i + 1 != colliders.size()) {
    colliders[i] = std::move(colliders.back());
    colliders[i]->index = static_cast<int>(i);
  }
  colliders.pop_back();
  ColliderRec* dead = owned.get();
  deadColliders.push_back(std::move(owned));
  for (const ContactEvent& e : exits) Deliver(e);
  dead->comp = nullptr;  // messages still queued for it are dropped
}

void PhysicsWorld::Impl::ColliderChanged(ColliderRec* r) { Queue(r); }

void PhysicsWorld::Impl::AddBody(Rigidbody* b) {
  if (WorldAccess::Rec(*b) || !b->gameObject()) return;
  auto rec = std::make_unique<BodyRec>();
  rec->comp = b;
  rec->tr = b->transform();
  rec->index = static_cast<int>(bodies.size());
  WorldAccess::Rec(*b) = rec.get();
  bodies.push_back(std::move(rec));
  dirty = true;
  // Colliders below may now belong to this body.
  for (Collider* c : b->gameObject()->GetComponentsInChildren<Collider>(false))
    if (ColliderRec* r = WorldAccess::Rec(*c)) Queue(r);
}

void PhysicsWorld::Impl::RemoveBody(Rigidbody* b) {
  BodyRec* r = WorldAccess::Rec(*b);
  if (!r) return;
  WorldAccess::Rec(*b) = nullptr;
  for (auto& j : joints)
    if (j->own == r || j->other == r) Unjoin(j.get());
  if (r->rb) {
    WorldAccess::PendingVelocity(*b) = FromBt(r->rb->getLinearVelocity());
    WorldAccess::PendingSpin(*b) = FromBt(r->rb->getAngularVelocity());
  }
  if (r->inWorld) world.removeRigidBody(r->rb.get());
  r->inWorld = false;
  // Its colliders go to the next body up, or become static.
  for (ColliderRec* c : r->colliders) {
    c->body = nullptr;
    c->placed = false;
    c->child = -1;
    Queue(c);
  }
  size_t i = static_cast<size_t>(r->index);
  std::unique_ptr<BodyRec> owned = std::move(bodies[i]);
  if (i + 1 != bodies.size()) {
    bodies[i] = std::move(bodies.back());
    bodies[i]->index = static_cast<int>(i);
  }
  bodies.pop_back();
  owned->comp = nullptr;
  deadBodies.push_back(std::move(owned));
  dirty = true;
}

void PhysicsWorld::Impl::BodyChanged(BodyRec* b, bool rebuild) {
  if (rebuild || !b->rb) {
    b->dirty = true;
    dirty = true;
    return;
  }
  ApplyBodyProps(b);
}

void PhysicsWorld::Impl::Flush() {
  if (!dirty) return;
  dirty = false;
  while (!toPlace.empty()) {
    std::vector<ColliderRec*> list = std::move(toPlace);
    toPlace.clear();
    for (ColliderRec* r : list) {
      r->queued = false;
      Place(r, FindBody(r));
    }
  }
  for (size_t i = 0; i < bodies.size(); ++i)
    if (bodies[i]->dirty) RebuildBody(bodies[i].get());
}

BodyRec* PhysicsWorld::Impl::FindBody(const ColliderRec* r) const {
  for (const Transform* t = r->tr; t; t = t->parent())
    for (auto& comp : t->gameObject()->Components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()))
        if (BodyRec* b = WorldAccess::Rec(*rb)) return b;
  return nullptr;
}

// ---------------------------------------------------------------- placing colliders

void PhysicsWorld::Impl::Place(ColliderRec* r, BodyRec* body) {
  Unplace(r);
  Collider* c = r->comp;
  r->trigger = c->isTrigger() && r->kind != ColliderShape::Wheel;
  bool hull = r->kind == ColliderShape::Mesh && (body || static_cast<MeshCollider*>(c)->convex());
  if (r->kind != ColliderShape::Wheel) BuildShape(r, hull);
  r->version = r->tr->Version();
  r->placed = true;
  if (body) {
    body->colliders.push_back(r);
    r->body = body;
    body->dirty = true;
    dirty = true;
  } else if (r->shape) {
    PlaceStatic(r);
  }
}

void PhysicsWorld::Impl::Unplace(ColliderRec* r) {
  if (!r->placed) return;
  if (r->body) {
    BodyRec* b = r->body;
    EraseValue(b->colliders, r);
    EraseValue(b->solids, r);
    EraseValue(b->triggers, r);
    EraseValue(b->wheels, r);
    b->dirty = true;
    dirty = true;
    r->body = nullptr;
    r->child = -1;
  } else {
    if (r->grid >= 0) {
      grid.Remove(r->grid);
      r->grid = -1;
    }
    if (r->objectInWorld) {
      world.removeCollisionObject(r->object.get());
      r->objectInWorld = false;
    }
    if (r->staticIndex >= 0) {
      size_t i = static_cast<size_t>(r->staticIndex);
      statics[i] = statics.back();
      staticTransforms[i] = staticTransforms.back();
      staticVersions[i] = staticVersions.back();
      statics[i]->staticIndex = static_cast<int>(i);
      statics.pop_back();
      staticTransforms.pop_back();
      staticVersions.pop_back();
      r->staticIndex = -1;
    }
    if (r->mobile) {
      EraseValue(mobiles, r);
      r->mobile = false;
    }
  }
  r->placed = false;
}

void PhysicsWorld::Impl::BuildShape(ColliderRec* r, bool hull) {
  if (r->shape || r->meshArray)
    graveyard.push_back({std::move(r->shape), std::move(r->meshArray), std::move(r->meshVerts), std::move(r->meshIndices)});
  r->shape.reset();
  r->meshArray.reset();
  r->meshVerts.clear();
  r->meshIndices.clear();
  r->mesh.reset();
  r->hull = hull;
  Vector3 s = r->tr->lossyScale();
  r->scale = s;
  Vector3 as{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
  const float kTiny = 1e-4f;
  r->shapeInObject = Pose{};
  switch (r->kind) {
    case ColliderShape::Box: {
      auto* b = static_cast<BoxCollider*>(r->comp);
      Vector3 h = Vector3::Scale(b->size(), as) * 0.5f;
      h = Vector3::Max(h, {kTiny, kTiny, kTiny});
      r->half = h;
      r->shapeInObject = Offset(Vector3::Scale(b->center(), s));
      auto box = std::make_unique<btBoxShape>(ToBt(h));
      box->setMargin(std::min(0.04f, 0.1f * std::min(h.x, std::min(h.y, h.z))));
      r->shape = std::move(box);
      r->volume = 8.0f * h.x * h.y * h.z;
      break;
    }
    case ColliderShape::Sphere: {
      auto* sp = static_cast<SphereCollider*>(r->comp);
      r->radius = std::max(kTiny, sp->radius() * std::max(as.x, std::max(as.y, as.z)));
      r->shapeInObject = Offset(Vector3::Scale(sp->center(), s));
      r->shape = std::make_unique<btSphereShape>(r->radius);
      r->volume = 4.18879f * r->radius * r->radius * r->radius;
      break;
    }
    case ColliderShape::Capsule: {
      auto* cp = static_cast<CapsuleCollider*>(r->comp);
      int ax = std::clamp(cp->direction(), 0, 2);
      r->axis = ax;
      float across = std::max(as[(ax + 1) % 3], as[(ax + 2) % 3]);
      r->radius = std::max(kTiny, cp->radius() * across);
      float height = cp->height() * as[ax];
      r->halfHeight = std::max(0.0f, height * 0.5f - r->radius);
      r->shapeInObject = Offset(Vector3::Scale(cp->center(), s));
      if (ax == 0) r->shape = std::make_unique<btCapsuleShapeX>(r->radius, 2.0f * r->halfHeight);
      else if (ax == 1) r->shape = std::make_unique<btCapsuleShape>(r->radius, 2.0f * r->halfHeight);
      else r->shape = std::make_unique<btCapsuleShapeZ>(r->radius, 2.0f * r->halfHeight);
      r->volume = 3.14159265f * r->radius * r->radius * (2.0f * r->halfHeight) + 4.18879f * r->radius * r->radius * r->radius;
      break;
    }
    case ColliderShape::Mesh: {
      auto m = static_cast<MeshCollider*>(r->comp)->sharedMesh();
      if (!m || m->positions.empty() || !m->Validate().empty()) break;
      r->mesh = m;
      Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
      r->meshVerts.reserve(m->positions.size());
      for (const Vector3& p : m->positions) {
        Vector3 q = Vector3::Scale(p, s);
        lo = Vector3::Min(lo, q);
        hi = Vector3::Max(hi, q);
        r->meshVerts.push_back(ToBt(q));
      }
      r->meshCenter = (lo + hi) * 0.5f;
      r->half = Vector3::Max((hi - lo) * 0.5f, {kTiny, kTiny, kTiny});
      r->volume = 8.0f * r->half.x * r->half.y * r->half.z;
      if (hull || m->indices.empty()) {
        auto h = std::make_unique<btConvexHullShape>(reinterpret_cast<const btScalar*>(r->meshVerts.data()),
                                                     static_cast<int>(r->meshVerts.size()), sizeof(btVector3));
        h->setMargin(0.005f);
        r->shape = std::move(h);
        r->hull = true;
      } else {
        r->meshIndices.assign(m->indices.begin(), m->indices.end());
        // A mirrored object turns its triangles inside out; wind them back so rays still meet
        // the front faces.
        if (s.x * s.y * s.z < 0.0f)
          for (size_t t = 0; t + 2 < r->meshIndices.size(); t += 3) std::swap(r->meshIndices[t + 1], r->meshIndices[t + 2]);
        r->meshArray = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(m->TriangleCount()), r->meshIndices.data(), static_cast<int>(3 * sizeof(int)),
            static_cast<int>(r->meshVerts.size()), reinterpret_cast<btScalar*>(r->meshVerts.data()),
            static_cast<int>(sizeof(btVector3)));
        r->shape = std::make_unique<btBvhTriangleMeshShape>(r->meshArray.get(), true);
      }
      break;
    }
    case ColliderShape::Wheel:
      break;
  }
  if (r->shape) r->shape->setUserPointer(r);
}

Pose PhysicsWorld::Impl::StaticShapePose(const ColliderRec* r) const { return WorldPoseOf(r->tr) * r->shapeInObject; }

Pose PhysicsWorld::Impl::BodyObjectPose(const BodyRec* b) const {
  return FromBt(b->rb->getWorldTransform()) * Offset(b->com * -1.0f);
}

Pose PhysicsWorld::Impl::BodyShapePose(const ColliderRec* r) const { return BodyObjectPose(r->body) * r->localInBody; }

WorldShape PhysicsWorld::Impl::WorldShapeOf(const ColliderRec* r, const Pose& pose) const {
  switch (r->kind) {
    case ColliderShape::Sphere:
      return WorldShape::MakeSphere(pose.p, r->radius);
    case ColliderShape::Capsule: {
      Vector3 dir = r->axis == 0 ? Vector3::right() : (r->axis == 1 ? Vector3::up() : Vector3::forward());
      Vector3 ax = pose.q * dir * r->halfHeight;
      return WorldShape::MakeCapsule(pose.p - ax, pose.p + ax, r->radius);
    }
    case ColliderShape::Mesh:
      return WorldShape::MakeBox(pose * Offset(r->meshCenter), r->half);
    default:
      return WorldShape::MakeBox(pose, r->half);
  }
}

void PhysicsWorld::Impl::PlaceStatic(ColliderRec* r) {
  Pose pose = StaticShapePose(r);
  r->staticIndex = static_cast<int>(statics.size());
  statics.push_back(r);
  staticTransforms.push_back(r->tr);
  staticVersions.push_back(r->version);
  if (r->trigger) {
    r->world = WorldShapeOf(r, pose);
    r->grid = grid.Insert(r, r->world);
    return;
  }
  if (!r->object) r->object = std::make_unique<btCollisionObject>();
  btCollisionObject* o = r->object.get();
  o->setCollisionShape(r->shape.get());
  o->setWorldTransform(ToBt(pose));
  o->setInterpolationWorldTransform(ToBt(pose));
  o->setUserIndex(kStaticObject);
  o->setUserPointer(r);
  o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  world.addCollisionObject(o, btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
  // Asleep, so Bullet never refreshes its bounds unless it is moved.
  o->forceActivationState(ISLAND_SLEEPING);
  r->objectInWorld = true;
}

// A static collider moved by code (or put under a body): follow it.
void PhysicsWorld::Impl::CheckStatic(ColliderRec* r) {
  uint32_t v = r->tr->Version();
  if (v == r->version) return;
  r->version = v;
  if (r->staticIndex >= 0) staticVersions[static_cast<size_t>(r->staticIndex)] = v;
  if (!r->mobile) {
    r->mobile = true;
    mobiles.push_back(r);
  }
  Vector3 s = r->tr->lossyScale();
  if (FindBody(r) || (s - r->scale).SqrMagnitude() > 1e-10f) {
    Queue(r);
    return;
  }
  Pose pose = StaticShapePose(r);
  if (r->grid >= 0) {
    r->world = WorldShapeOf(r, pose);
    grid.Update(r->grid, r->world);
  } else if (r->objectInWorld) {
    r->object->setWorldTransform(ToBt(pose));
    world.updateSingleAabb(r->object.get());
  }
}

// A few statics per step, in turn; the next few are fetched into the cache for next time.
void PhysicsWorld::Impl::CheckSomeStatics() {
  const size_t kPerStep = 16;
  size_t n = statics.size();
  if (n == 0) return;
  size_t count = std::min(kPerStep, n);
  for (size_t k = 0; k < count; ++k) {
    if (staticCursor >= n) staticCursor = 0;
    size_t i = staticCursor++;
    if (staticTransforms[i]->Version() != staticVersions[i]) CheckStatic(statics[i]);
    n = statics.size();  // a check may queue the collider for a new place (it stays listed until then)
  }
  for (size_t k = 0; k < count; ++k) {
    size_t i = (staticCursor + k) % n;
    // The version counter sits a few fields after `hasChanged`; two lines cover it.
    const char* t = reinterpret_cast<const char*>(&staticTransforms[i]->hasChanged);
    __builtin_prefetch(t);
    __builtin_prefetch(t + 64);
  }
}

void PhysicsWorld::Impl::CheckAllStatics() {
  for (size_t i = 0; i < statics.size(); ++i) CheckStatic(statics[i]);
  Flush();
}

// ---------------------------------------------------------------- bodies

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

  // Centre of mass: set by code, else the centroid of the solid colliders by volume.
  const std::vector<ColliderRec*>& massSet = b->solids.empty() ? b->triggers : b->solids;
  auto centreOf = [](const ColliderRec* r) {
    return r->kind == ColliderShape::Mesh ? r->localInBody.Apply(r->meshCenter) : r->localInBody.p;
  };
  float totalVolume = 0.0f;
  for (ColliderRec* r : massSet) totalVolume += r->volume;
  if (WorldAccess::ComSet(*c)) {
    b->com = Vector3::Scale(WorldAccess::ComValue(*c), b->tr->lossyScale());
  } else {
    Vector3 sum;
    for (ColliderRec* r : massSet)
      sum += centreOf(r) * (totalVolume > 0.0f ? r->volume / totalVolume : 1.0f / static_cast<float>(massSet.size()));
    b->com = sum;
  }

  // Inertia per kilogram: each collider's share by volume, moved to the centre of mass.
  float I[3][3] = {};
  for (ColliderRec* r : massSet) {
    float share = totalVolume > 0.0f ? r->volume / totalVolume : 1.0f / static_cast<float>(massSet.size());
    btVector3 li;
    if (r->kind == ColliderShape::Mesh) {
      Vector3 h = r->half;
      li = btVector3(share / 3.0f * (h.y * h.y + h.z * h.z), share / 3.0f * (h.x * h.x + h.z * h.z),
                     share / 3.0f * (h.x * h.x + h.y * h.y));
    } else {
      r->shape->calculateLocalInertia(share, li);
    }
    Vector3 ax[3] = {r->localInBody.q * Vector3::right(), r->localInBody.q * Vector3::up(),
                     r->localInBody.q * Vector3::forward()};
    Vector3 d = centreOf(r) - b->com;
    float d2 = d.SqrMagnitude();
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        float rot = 0.0f;
        for (int k = 0; k < 3; ++k) rot += ax[k][i] * ax[k][j] * static_cast<float>(li[k]);
        I[i][j] += rot + share * ((i == j ? d2 : 0.0f) - d[i] * d[j]);
      }
  }
  if (massSet.empty()) I[0][0] = I[1][1] = I[2][2] = 0.1f;
  const float kMinInertia = 1e-4f;
  b->unitInertia = {std::max(I[0][0], kMinInertia), std::max(I[1][1], kMinInertia), std::max(I[2][2], kMinInertia)};

  bool placeholder = b->solids.empty();
  bool kinematic = c->isKinematic();
  bool reAdd = !b->inWorld || placeholder != b->builtPlaceholder || kinematic != b->builtKinematic;
  if (b->inWorld && reAdd) {
    world.removeRigidBody(b->rb.get());
    b->inWorld = false;
  }
  if (!b->compound) b->compound = std::make_unique<btCompoundShape>();
  while (b->compound->getNumChildShapes() > 0) b->compound->removeChildShapeByIndex(b->compound->getNumChildShapes() - 1);
  for (size_t i = 0; i < b->solids.size(); ++i) {
    ColliderRec* r = b->solids[i];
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
  ApplyBodyProps(b);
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
    if (placeholder) group = mask = 0;
    world.addRigidBody(b->rb.get(), group, mask);
    if (kinematic) b->rb->forceActivationState(DISABLE_DEACTIVATION);
    else b->rb->activate(true);
    b->inWorld = true;
  } else {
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
  rb->setLinearVelocity(rb->getLinearVelocity() * lin);
  rb->setAngularVelocity(rb->getAngularVelocity() * ang);
  // No gyroscopic term: spinning bodies keep their axis as in the usual game engines.
  rb->setFlags(c->useGravity() ? 0 : BT_DISABLE_WORLD_GRAVITY);
  rb->setGravity(c->useGravity() && !kin ? ToBt(appliedGravity) : btVector3(0, 0, 0));
  rb->setSleepingThresholds(0.1f, 0.1f);
}

}  // namespace furrow
