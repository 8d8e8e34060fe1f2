// The world: Bullet set-up, the world object, and the queue that registers colliders and bodies.
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/world_impl.h"

namespace furrow {

using namespace physics_detail;

namespace {

// The world constructed last. A world clears this on destruction only if it is still the one named
// here.
PhysicsWorld* g_current = nullptr;

const ColliderRec* RecOfShape(const btCollisionShape* s) {
  return s ? static_cast<const ColliderRec*>(s->getUserPointer()) : nullptr;
}

// Child shapes of compound bodies meet here before Bullet pairs them: the layer matrix.
bool ChildPairAllowed(const btCollisionShape* a, const btCollisionShape* b) {
  if (AllLayersCollide()) return true;
  const ColliderRec* ra = RecOfShape(a);
  const ColliderRec* rb = RecOfShape(b);
  // A shape with no record, or whose component has been removed, has no layer to look up, so the
  // pair is let through.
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
  // Replaces the values Bullet worked out from the two collision objects; a compound body has one
  // such value for the whole object, while its child colliders may each have their own material.
  cp.m_combinedFriction =
      CombineMaterialValue(m0.dynamicFriction, m0.frictionCombine, m1.dynamicFriction, m1.frictionCombine);
  cp.m_combinedRestitution = CombineMaterialValue(m0.bounciness, m0.bounceCombine, m1.bounciness, m1.bounceCombine);
  return true;
}

}  // namespace

namespace physics_detail {

PhysicsWorld::Impl* CurrentImpl() { return g_current ? &g_current->impl() : nullptr; }

const ColliderRec* RecOfWrapper(const btCollisionObjectWrapper* w) {
  if (const ColliderRec* r = RecOfShape(w->getCollisionShape())) return r;
  // Triangles of a static mesh arrive as temporary shapes; the object knows its collider.
  const btCollisionObject* o = w->getCollisionObject();
  // The index has to be checked before the cast, because the user pointer holds a collider record
  // only for static objects.
  if (o->getUserIndex() == kStaticObject) return static_cast<const ColliderRec*>(o->getUserPointer());
  return nullptr;
}

int LayerOf(const ColliderRec* r) {
  GameObject* go = r->comp ? r->comp->gameObject() : nullptr;
  return go ? go->layer : 0;
}

const std::vector<Behaviour*>& ListenerCache::Get(const GameObject* go) {
  // Nothing anywhere has gained or lost a component since the last look: nothing to compare.
  if (revision == GameObject::ComponentsRevision() && object == go) return listeners;
  // The revision is global, so a change on an unrelated object also lands here; the comparison
  // below then finds nothing different and keeps the lists.
  revision = GameObject::ComponentsRevision();
  object = go;
  const auto& comps = go->Components();
  bool same = comps.size() == snapshot.size();
  for (size_t i = 0; same && i < comps.size(); ++i) same = comps[i].get() == snapshot[i];
  // Runs only while every cached pointer still matches the live component list, so the listeners
  // dereferenced here are present on the object.
  for (size_t i = 0; same && i < listeners.size(); ++i) same = listeners[i]->InstanceId() == listenerIds[i];
  if (!same) {
    snapshot.clear();
    listeners.clear();
    listenerIds.clear();
    for (auto& c : comps) {
      snapshot.push_back(c.get());
      if (auto* b = ComponentAs<Behaviour>(c.get()); b && (b->Hooks() & kHookContacts)) {
        listeners.push_back(b);
        listenerIds.push_back(b->InstanceId());
      }
    }
  }
  return listeners;
}

}  // namespace physics_detail

// ---------------------------------------------------------------- the world object

PhysicsWorld::PhysicsWorld() : Subsystem(Stage::Physics), m_impl(std::make_unique<Impl>()) {
  g_current = this;
  if (!Engine::Current()) return;
  Engine::Get().AddSubsystem(this);
  // Components enabled before the world existed join now.
  for (Scene* s : Engine::Get().LoadedScenes())
    for (GameObject* go : s->AllObjects(false))
      for (auto& c : go->Components()) {
        auto* b = dynamic_cast<Behaviour*>(c.get());
        if (!b || !b->isActiveAndEnabled()) continue;
        // The order in which components are met does not matter: a collider added before its body
        // is queued again by AddBody, and one that is already registered is ignored.
        if (auto* rb = dynamic_cast<Rigidbody*>(b)) m_impl->AddBody(rb);
        else if (auto* col = dynamic_cast<Collider*>(b)) m_impl->AddCollider(col);
        else if (auto* j = dynamic_cast<ConfigurableJoint*>(b)) m_impl->AddJoint(j);
      }
}

PhysicsWorld::~PhysicsWorld() {
  if (Engine::Current()) Engine::Get().RemoveSubsystem(this);
  // Must come before the reset: Impl's destructor reads g_current to decide whether to detach the
  // global hooks.
  if (g_current == this) g_current = nullptr;
  m_impl.reset();
}

PhysicsWorld* PhysicsWorld::Current() { return g_current; }

void PhysicsWorld::BeforeFixedStep(float dt) { m_impl->PrepareStep(dt); }
void PhysicsWorld::RunStage(float dt) { m_impl->Step(dt); }

void PhysicsWorld::UpdateWheels(float dt) {
  // Places queued colliders first, so that new wheels have their body assigned before their rays
  // are cast.
  m_impl->Flush();
  m_impl->StepWheels(dt);
}

int PhysicsWorld::solverIterations() const { return m_impl->world.getSolverInfo().m_numIterations; }
void PhysicsWorld::set_solverIterations(int n) { m_impl->world.getSolverInfo().m_numIterations = std::clamp(n, 1, 200); }

PhysicsWorld::Stats PhysicsWorld::GetStats() const {
  Stats s;
  // Registrations wait in a queue, so the counts would miss recent ones without this.
  m_impl->Flush();
  s.bodies = m_impl->bodies.size();
  s.staticTriggers = m_impl->grid.Size();
  // The statics list holds solids and triggers together and the grid only triggers: 10 statics
  // with 4 in the grid leave 6 solids.
  s.staticColliders = m_impl->statics.size() - s.staticTriggers;
  for (auto& j : m_impl->joints) s.joints += j->constraint ? 1 : 0;
  s.touchingPairs = m_impl->pairs.size();
  return s;
}

PhysicsWorld::Impl::Impl() {
  // Bullet then refreshes bounds for active objects only instead of for each static on every step,
  // so a static moved by code needs its bounds updated separately.
  world.setForceUpdateAllAabbs(false);
  world.getSolverInfo().m_numIterations = 20;
  appliedGravity = Physics::gravity;
  world.setGravity(ToBt(appliedGravity));
  gContactAddedCallback = OnContactAdded;
  gCompoundChildShapePairCallback = ChildPairAllowed;
  gCompoundCompoundChildShapePairCallback = ChildPairAllowed;
  queryObject.setUserIndex(kQueryObject);
  Transform::SetWatchHook(&Impl::OnWatchedMove);
}

PhysicsWorld::Impl::~Impl() {
  // Joints go first because a constraint refers to its bodies, and each object leaves the Bullet
  // world before its memory is freed. Clearing each component's record pointer keeps components
  // that outlive the world from reaching freed records.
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
  // Bodies are freed before colliders because a body's compound points at shapes the collider
  // records own.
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
    Transform::SetWatchHook(nullptr);
  }
}

// ---------------------------------------------------------------- registration

void PhysicsWorld::Impl::Queue(ColliderRec* r) {
  // The flag keeps a record in the list at most once. RemoveCollider relies on that: EraseValue
  // takes out a single entry, and a duplicate would be left dangling.
  if (!r->queued) {
    r->queued = true;
    toPlace.push_back(r);
  }
  dirty = true;
}

void PhysicsWorld::Impl::AddCollider(Collider* c) {
  // Makes a second registration harmless: a component that already has a record is left alone.
  if (WorldAccess::Rec(*c) || !c->gameObject()) return;
  auto rec = std::make_unique<ColliderRec>();
  rec->comp = c;
  rec->tr = c->transform();
  rec->id = nextId++;
  rec->kind = c->shapeKind();
  // The record's own position in the list lets RemoveCollider find it without a search, so it must
  // be updated whenever the record moves.
  rec->index = static_cast<int>(colliders.size());
  WorldAccess::Rec(*c) = rec.get();
  if (rec->kind == ColliderShape::Wheel) wheels.push_back(rec.get());
  // Nothing is built yet; the shape and the owning body are settled at the next Flush.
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
  // Removal fills the gap with the last record instead of shifting the rest. Taking index 2 out of
  // five moves record 4 into slot 2 and sets its index to 2.
  size_t i = static_cast<size_t>(r->index);
  std::unique_ptr<ColliderRec> owned = std::move(colliders[i]);
  if (i + 1 != colliders.size()) {
    colliders[i] = std::move(colliders.back());
    colliders[i]->index = static_cast<int>(i);
  }
  colliders.pop_back();
  ColliderRec* dead = owned.get();
  // The record stays allocated because events already queued may still point at it. Its component
  // pointer is cleared only after the exits below are delivered, so handlers can still name the
  // collider.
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
  // Colliders cache which contact hooks are heard on their own object and their body's, and a new
  // body can change that answer.
  ++listenEpoch;
  // Colliders below may now belong to this body.
  for (Collider* c : b->gameObject()->GetComponentsInChildren<Collider>(false))
    if (ColliderRec* r = WorldAccess::Rec(*c)) Queue(r);
}

void PhysicsWorld::Impl::RemoveBody(Rigidbody* b) {
  BodyRec* r = WorldAccess::Rec(*b);
  if (!r) return;
  // Cleared before the colliders are queued again: FindBody passes over a Rigidbody without a
  // record, so the next flush looks further up instead of finding this body.
  WorldAccess::Rec(*b) = nullptr;
  // Covers joints that hold this body at either end, and runs before the Bullet body leaves the
  // world.
  for (auto& j : joints)
    if (j->own == r || j->other == r) Unjoin(j.get());
  if (r->rb) {
    // Saves the motion in the component, since the simulated body that held it is being retired.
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
  ++listenEpoch;
}

void PhysicsWorld::Impl::BodyChanged(BodyRec* b, bool rebuild) {
  // A change that needs a rebuild, or one made before the Bullet body exists, waits for Flush;
  // other property changes take effect at once.
  if (rebuild || !b->rb) {
    b->dirty = true;
    dirty = true;
    return;
  }
  ApplyBodyProps(b);
}

void PhysicsWorld::Impl::Flush() {
  if (!dirty) return;
  // Reset before the work starts, so that anything queued during the flush marks the world dirty
  // again instead of being wiped at the end.
  dirty = false;
  // Colliders on one object (a thousand wheels on one body) share the answer to which body
  // they belong to: each object up the chain is looked at once per flush.
  std::unordered_map<const Transform*, BodyRec*> bodyOf;
  // Each pass takes the whole list away before walking it. Colliders queued while others are being
  // placed go into a fresh list and are handled by the next pass, so the vector being iterated
  // never changes.
  while (!toPlace.empty()) {
    std::vector<ColliderRec*> list = std::move(toPlace);
    toPlace.clear();
    for (ColliderRec* r : list) {
      r->queued = false;
      Place(r, FindBody(r, &bodyOf));
    }
  }
  // Comes after all placing, so a body that gained many colliders in this flush is rebuilt here
  // once, with its full set.
  for (size_t i = 0; i < bodies.size(); ++i)
    if (bodies[i]->dirty) RebuildBody(bodies[i].get());
}

// Walks from the collider's object towards the root and returns the nearest registered body, or
// null when there is none, which makes the collider static.
BodyRec* PhysicsWorld::Impl::FindBody(const ColliderRec* r, std::unordered_map<const Transform*, BodyRec*>* memo) const {
  BodyRec* found = nullptr;
  const Transform* t = r->tr;
  for (; t; t = t->parent()) {
    if (memo)
      if (auto it = memo->find(t); it != memo->end()) {
        // A remembered null counts as an answer too: it says that no body exists from here up, so
        // the walk stops either way.
        found = it->second;
        break;
      }
    for (auto& comp : t->gameObject()->Components())
      if (auto* rb = ComponentAs<Rigidbody>(comp.get()))
        if ((found = WorldAccess::Rec(*rb))) break;
    if (found) break;
  }
  // Records the answer for each object passed on the way. For a wheel under an axle under a car
  // with the body, this stores the wheel and the axle, and the next line the car; a second wheel
  // on that axle then stops at the axle.
  if (memo)
    for (const Transform* u = r->tr; u && u != t; u = u->parent()) (*memo)[u] = found;
  // The loop above leaves out the object where the walk stopped. After a walk past the root, t is
  // null and there is nothing left to add.
  if (memo && t && !memo->count(t)) (*memo)[t] = found;
  return found;
}

}  // namespace furrow
