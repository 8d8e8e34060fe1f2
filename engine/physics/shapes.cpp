// Colliders in place: Bullet shapes built from colliders, static and moving placements, and
// keeping static colliders in step with their transforms.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/physics/world_impl.h"

namespace furrow {

using namespace physics_detail;

// Starts by unplacing, so a collider that is already placed is rebuilt from scratch. A wheel never
// counts as a trigger and gets no shape, and a mesh becomes a hull when it goes under a body or is
// marked convex. With a body, the collider only joins the body's list and sets the dirty flags;
// the compound is not touched here. Without one it goes to PlaceStatic, provided a shape could be
// built.
void PhysicsWorld::Impl::Place(ColliderRec* r, BodyRec* body) {
  Unplace(r);
  ++listenEpoch;
  Collider* c = r->comp;
  r->trigger = c->isTrigger() && r->kind != ColliderShape::Wheel;
  bool hull = r->kind == ColliderShape::Mesh && (body || static_cast<MeshCollider*>(c)->convex());
  if (r->kind != ColliderShape::Wheel) BuildShape(r, hull);
  // CheckStatic and PreStepBodies compare against this number, so a transform change after this
  // point shows up as a difference.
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

// Undoes Place for both kinds of home and does nothing if the collider is not placed. The built
// shape stays in the record; BuildShape is what retires it.
void PhysicsWorld::Impl::Unplace(ColliderRec* r) {
  if (!r->placed) return;
  ++listenEpoch;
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
      // The last static fills the freed slot and learns its new index, so removal needs no search:
      // with three statics and slot 0 freed, the one at 2 moves to 0. When r is itself the last,
      // it is written over itself, so its index may be set to -1 only afterwards.
      size_t i = static_cast<size_t>(r->staticIndex);
      statics[i] = statics.back();
      statics[i]->staticIndex = static_cast<int>(i);
      statics.pop_back();
      r->staticIndex = -1;
    }
    if (r->movedListed) {
      EraseValue(movedStatics, r);
      r->movedListed = false;
    }
    if (r->mobile) {
      EraseValue(mobiles, r);
      r->mobile = false;
    }
  }
  r->placed = false;
}

// Rebuilds the shape from the collider's settings and its current world scale. Sizes use the
// absolute scale but centres the signed one, so a mirrored object keeps positive extents while its
// offset flips. The shape ends up null for a wheel, for a mesh that can't be used and for anything
// too large, and callers must allow for that.
void PhysicsWorld::Impl::BuildShape(ColliderRec* r, bool hull) {
  // A collision object may still point at the old shape, so it is parked together with the arrays
  // it reads until Step empties the graveyard. Moving a vector keeps its buffer, so pointers into
  // it stay valid.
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
      // The margin is a tenth of the thinnest half extent, at most 0.04, so it stays small beside
      // a thin box: 0.1 gives 0.01, and from 0.4 upwards it is 0.04.
      box->setMargin(std::min(0.04f, 0.1f * std::min(h.x, std::min(h.y, h.z))));
      r->shape = std::move(box);
      r->volume = 8.0f * h.x * h.y * h.z;
      break;
    }
    case ColliderShape::Sphere: {
      auto* sp = static_cast<SphereCollider*>(r->comp);
      // A sphere can't be stretched, so the largest axis decides: radius 0.5 under scale (1, 2, 3)
      // gives 1.5.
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
      // The wider of the two axes across the capsule; for direction 1 these are axes 2 and 0.
      float across = std::max(as[(ax + 1) % 3], as[(ax + 2) % 3]);
      r->radius = std::max(kTiny, cp->radius() * across);
      float height = cp->height() * as[ax];
      // The collider's height includes the round caps, while Bullet takes only the straight part.
      // Height 2 with radius 0.5 leaves a half height of 0.5, passed on as 1.0; a height below
      // twice the radius leaves 0, which is a sphere.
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
      // Leaving here keeps the shape null, so Place adds nothing static for this collider.
      if (!m || m->positions.empty() || !m->Validate().empty()) break;
      r->mesh = m;
      Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
      r->meshVerts.reserve(m->positions.size());
      for (const Vector3& p : m->positions) {
        // The scale is baked into the vertices, which is why a change of scale needs a rebuild and
        // not just a new pose.
        Vector3 q = Vector3::Scale(p, s);
        lo = Vector3::Min(lo, q);
        hi = Vector3::Max(hi, q);
        r->meshVerts.push_back(ToBt(q));
      }
      r->meshCenter = (lo + hi) * 0.5f;
      r->half = Vector3::Max((hi - lo) * 0.5f, {kTiny, kTiny, kTiny});
      // The bounding box stands in for the real volume, and the minimum extents keep it above zero
      // for a flat mesh.
      r->volume = 8.0f * r->half.x * r->half.y * r->half.z;
      // Without indices there are no triangles to build from, so the points become a hull even if
      // the caller did not ask for one.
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
        // This array only points into meshVerts and meshIndices, so neither may be resized or
        // freed while the shape is in use.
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
  // A shape kilometres across (a scale or size typed wrong) would make every step and query
  // crawl over it: it is left out of the world, with a warning.
  constexpr float kMaxHalfExtent = 10000.0f;
  float extent = std::max({r->half.x, r->half.y, r->half.z, r->radius + r->halfHeight});
  // Written as a negation so that an extent that is NaN is dropped too. The limit is on half the
  // size, so the warning gives twice the figures.
  if (r->shape && !(extent <= kMaxHalfExtent)) {
    char size[64];
    std::snprintf(size, sizeof size, "%.0f m across, more than %.0f m", 2.0 * extent, 2.0 * kMaxHalfExtent);
    Log::Warning("collider on \"" + r->tr->gameObject()->name + "\" left out of physics: it is " + size);
    graveyard.push_back({std::move(r->shape), std::move(r->meshArray), std::move(r->meshVerts), std::move(r->meshIndices)});
    r->shape.reset();
  }
  if (r->shape) r->shape->setUserPointer(r);
}

Pose PhysicsWorld::Impl::StaticShapePose(const ColliderRec* r) const { return WorldPoseOf(r->tr) * r->shapeInObject; }

// Bullet places a body by its centre of mass, so the offset is taken back off to reach the
// object's origin. With com (0, 1, 0) and an unrotated body at height 5, the object is at height
// 4. The body must already have its rb.
Pose PhysicsWorld::Impl::BodyObjectPose(const BodyRec* b) const {
  return FromBt(b->rb->getWorldTransform()) * Offset(b->com * -1.0f);
}

Pose PhysicsWorld::Impl::BodyShapePose(const ColliderRec* r) const { return BodyObjectPose(r->body) * r->localInBody; }

// A capsule is given by the centres of its two caps, and a mesh by its bounding box, so a static
// mesh trigger is kept in the grid as that box and not as its triangles.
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

// Triggers go into the grid and stay out of the Bullet world; solids become static collision
// objects. Both take a slot in statics, which Unplace later frees through staticIndex.
void PhysicsWorld::Impl::PlaceStatic(ColliderRec* r) {
  Pose pose = StaticShapePose(r);
  r->staticIndex = static_cast<int>(statics.size());
  statics.push_back(r);
  // Its first move by code is reported by the transform; from then on it is checked every step.
  r->tr->ArmWatch();
  if (r->trigger) {
    r->world = WorldShapeOf(r, pose);
    r->grid = grid.Insert(r, r->world);
    r->gridSince = stepCount;
    return;
  }
  // The object is kept across placements, so its shape must be set again each time: BuildShape has
  // retired the previous one.
  if (!r->object) r->object = std::make_unique<btCollisionObject>();
  btCollisionObject* o = r->object.get();
  o->setCollisionShape(r->shape.get());
  o->setWorldTransform(ToBt(pose));
  o->setInterpolationWorldTransform(ToBt(pose));
  o->setUserIndex(kStaticObject);
  o->setUserPointer(r);
  o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  // The mask leaves out the static group, so two static colliders never form a pair.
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
  // From the first change seen, PrepareStep checks this collider on each step through mobiles,
  // until Unplace takes it off.
  if (!r->mobile) {
    r->mobile = true;
    mobiles.push_back(r);
  }
  Vector3 s = r->tr->lossyScale();
  // A body above it or a new scale calls for a new home or shape, so it is queued; otherwise only
  // the pose is updated. The limit on the squared difference equals a change of 1e-5 in scale.
  if (FindBody(r) || (s - r->scale).SqrMagnitude() > 1e-10f) {
    Queue(r);
    return;
  }
  Pose pose = StaticShapePose(r);
  if (r->grid >= 0) {
    r->world = WorldShapeOf(r, pose);
    grid.Update(r->grid, r->world);
    r->gridSince = stepCount;
  } else if (r->objectInWorld) {
    r->object->setWorldTransform(ToBt(pose));
    world.updateSingleAabb(r->object.get());
  }
}

// Only notes the object's colliders; the work waits for CheckMovedStatics. movedListed keeps each
// on the list once, however often it is moved before then.
void PhysicsWorld::Impl::OnWatchedMove(Transform* t) {
  Impl* w = CurrentImpl();
  if (!w || !t->gameObject()) return;
  for (auto& c : t->gameObject()->Components()) {
    auto* col = ComponentAs<Collider>(c.get());
    ColliderRec* r = col ? WorldAccess::Rec(*col) : nullptr;
    // Only this world's placed statics (another world may own the collider).
    if (!r || r->staticIndex < 0 || r->movedListed || static_cast<size_t>(r->index) >= w->colliders.size() ||
        w->colliders[static_cast<size_t>(r->index)].get() != r)
      continue;
    r->movedListed = true;
    w->movedStatics.push_back(r);
  }
}

void PhysicsWorld::Impl::CheckMovedStatics() {
  // A check may queue the collider for a new place, which takes it off the list.
  while (!movedStatics.empty()) {
    ColliderRec* r = movedStatics.back();
    movedStatics.pop_back();
    r->movedListed = false;
    CheckStatic(r);
  }
}

// Checks the statics whether or not a move was reported, then flushes what the checks queued.
void PhysicsWorld::Impl::CheckAllStatics() {
  for (size_t i = 0; i < statics.size(); ++i) CheckStatic(statics[i]);
  Flush();
}

}  // namespace furrow
