// Scene queries: ray casts and overlaps against solids (Bullet), static triggers (the grid)
// and triggers riding on bodies; and the layer collision matrix.
#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/physics/world_impl.h"

namespace furrow {

using namespace physics_detail;

namespace {

// Row a holds one bit per layer b, and a set bit means the two layers collide.
// IgnoreLayerCollision writes both rows of a pair, so the matrix stays symmetric and a lookup may
// name the layers in either order.
uint32_t g_layerMatrix[32] = {
    0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
    0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
    0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
    0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};

// A summary of the matrix, true while each of its rows is all ones. Whatever writes g_layerMatrix
// has to bring this up to date too, or AllLayersCollide gives a stale answer.
bool g_allLayersCollide = true;

// Stands in for an infinite length. Ray ends are computed as from + dir * length, and an infinite
// length would turn the zero components of dir into NaN.
constexpr float kLongestRay = 1e5f;

// The range test comes before the shift because shifting a 32-bit value by a negative amount or by
// 32 or more is undefined. A layer outside 0 to 31 therefore matches no mask. With mask 0b0100,
// layer 2 passes and layer 1 does not.
bool InMask(uint32_t mask, const ColliderRec* r) {
  int layer = LayerOf(r);
  return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}

bool WantTriggers(QueryTriggerInteraction q) {
  return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
}

// Walks the proxies a ray crosses and tests the solid colliders behind them itself (exact
// and cheaper than Bullet's convex casts for boxes and spheres).
struct RayWalk : btBroadphaseRayCallback {
  PhysicsWorld::Impl* w = nullptr;
  Vector3 from, dir;
  float maxDistance = 0.0f;
  uint32_t mask = 0;
  const BodyRec* exclude = nullptr;
  bool acceptInside = false;
  // Also changes how far each shape is tested: with a list, each one is tried over the full
  // length; without it, the length shrinks to the nearest hit so far.
  std::vector<SolidHit>* all = nullptr;  // set: every hit, else the nearest
  SolidHit best;
  bool found = false;

  // Bullet's broadphase reads the inverse direction, the signs and m_lambda_max straight from the
  // base class, so they must be filled before rayTest runs. The length works as m_lambda_max only
  // while d is a unit vector, since the walk measures in multiples of d.
  RayWalk(const Vector3& f, const Vector3& d, float len) : from(f), dir(d), maxDistance(len) {
    btVector3 bd = ToBt(d);
    for (int i = 0; i < 3; ++i) {
      // A zero component gets a huge inverse instead of a division by zero, the convention
      // Bullet's own ray callbacks use.
      m_rayDirectionInverse[i] = bd[i] == 0 ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / bd[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0.0;
    }
    m_lambda_max = len;
  }

  void Consider(const ColliderRec* r, const Pose& pose) {
    // A record whose component or shape is gone can still be reached through its proxy, so it is
    // passed over here before anything reads it.
    if (!r->comp || !r->shape || !InMask(mask, r)) return;
    SolidHit h;
    // Once a hit at distance 4 is held, later shapes are tested only up to 4, so farther ones drop
    // out inside RayShape. The comparison below then settles ties in favour of the first one
    // found.
    float limit = all || !found ? maxDistance : best.distance;
    if (!w->RayShape(r, pose, from, dir, limit, acceptInside, h)) return;
    if (all) {
      all->push_back(h);
    } else if (!found || h.distance < best.distance) {
      best = h;
      found = true;
    }
  }

  bool process(const btBroadphaseProxy* proxy) override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // The user index says what type the user pointer has, so it must be checked before the cast.
    // Objects with another index, such as an overlap probe's kQueryObject, are ignored.
    if (o->getUserIndex() == kStaticObject) {
      Consider(static_cast<const ColliderRec*>(o->getUserPointer()), FromBt(o->getWorldTransform()));
    } else if (o->getUserIndex() == kBodyObject) {
      auto* b = static_cast<const BodyRec*>(o->getUserPointer());
      if (b == exclude || b->solids.empty()) return true;
      Pose bodyPose = w->BodyObjectPose(b);
      // A body is one broadphase object with several colliders, so each solid is tested at its own
      // placement, the body's pose combined with the collider's pose within the body.
      for (const ColliderRec* r : b->solids) Consider(r, bodyPose * r->localInBody);
    }
    return true;
  }
};

// A ray against a single shape, remembering which triangle of a mesh it met.
struct ShapeRay : btCollisionWorld::ClosestRayResultCallback {
  using btCollisionWorld::ClosestRayResultCallback::ClosestRayResultCallback;
  int triangle = -1;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // Bullet reports a hit here only when it is nearer than the closest so far, so the last
    // triangle stored belongs to the hit the base class keeps. Convex shapes come without shape
    // info and give -1.
    triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return btCollisionWorld::ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

// Triggers of bodies, for queries that see triggers.
template <class F>
void ForBodyTriggers(PhysicsWorld::Impl& w, F&& f) {
  // Walks all bodies in the world with no spatial filter, so the cost grows with the number of
  // bodies and the callback has to do its own mask and shape tests.
  for (auto& b : w.bodies)
    if (b->inWorld)
      for (ColliderRec* r : b->triggers) f(r);
}

// Gives the weights of a, b and c, which add up to 1, by solving p - a = v * (b - a) + w * (c - a)
// with dot products. For a (0,0,0), b (2,0,0), c (0,2,0) and p (1,0,0), den is 16, v is 8/16 and w
// is 0, giving (0.5, 0.5, 0). A triangle with almost no area puts all the weight on a.
Vector3 Barycentric(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
  Vector3 v0 = b - a, v1 = c - a, v2 = p - a;
  float d00 = Vector3::Dot(v0, v0), d01 = Vector3::Dot(v0, v1), d11 = Vector3::Dot(v1, v1);
  float d20 = Vector3::Dot(v2, v0), d21 = Vector3::Dot(v2, v1);
  float den = d00 * d11 - d01 * d01;
  if (std::fabs(den) < 1e-20f) return {1, 0, 0};
  float v = (d11 * d20 - d01 * d21) / den;
  float w = (d00 * d21 - d01 * d20) / den;
  return {1.0f - v - w, v, w};
}

// Ray against an oriented box: the entry distance and the face normal.
bool RayBox(const Pose& pose, const Vector3& half, const Vector3& from, const Vector3& dir, float maxDistance,
            bool acceptInside, float& t, Vector3& normal) {
  // Works in the box's own frame, where each face pair is a slab along one axis. Only rotation and
  // translation are undone, so distances along the ray are the same as in the world.
  Quaternion inv = pose.q.Inverse();
  Vector3 o = inv * (from - pose.p), d = inv * dir;
  float tmin = -1e30f, tmax = 1e30f;
  int axis = -1;
  float side = 0.0f;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to a slab never crosses its planes: it misses if it starts outside the slab,
    // and otherwise this axis sets no limit.
    if (std::fabs(d[i]) < 1e-12f) {
      if (o[i] < -half[i] || o[i] > half[i]) return false;
      continue;
    }
    float inv_d = 1.0f / d[i];
    float t1 = (-half[i] - o[i]) * inv_d, t2 = (half[i] - o[i]) * inv_d;
    float enterSide = d[i] > 0 ? -1.0f : 1.0f;
    if (t1 > t2) std::swap(t1, t2);
    // The ray is inside the box once it has entered the last slab, so the largest entry distance
    // and its axis win. With half extent 1, a start at x = -5 and direction +x, the x slab gives 4
    // and 6; the hit is at 4 on the face with normal -x.
    if (t1 > tmin) {
      tmin = t1;
      axis = i;
      side = enterSide;
    }
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  // Leaving the last slab before distance 0 means the box lies wholly behind the start.
  if (tmax < 0.0f) return false;
  // A negative entry with a non-negative exit means the ray starts inside. If the caller accepts
  // that, the hit is at distance 0 with a normal facing back along the ray, as there is no entry
  // face.
  if (tmin < 0.0f || axis < 0) {
    if (!acceptInside) return false;
    t = 0.0f;
    normal = dir * -1.0f;
    return true;
  }
  if (tmin > maxDistance) return false;
  t = tmin;
  Vector3 n;
  n[axis] = side;
  normal = pose.q * n;
  return true;
}

bool RaySphere(const Vector3& c, float radius, const Vector3& from, const Vector3& dir, float maxDistance,
               bool acceptInside, float& t, Vector3& normal) {
  Vector3 m = from - c;
  float b = Vector3::Dot(m, dir);
  float cc = m.SqrMagnitude() - radius * radius;
  // Starting outside the sphere and heading away from its centre cannot hit, so this leaves before
  // the square root.
  if (cc > 0.0f && b > 0.0f) return false;
  float disc = b * b - cc;
  if (disc < 0.0f) return false;
  // The smaller root of t * t + 2 * b * t + cc = 0, which holds for a unit direction. With radius
  // 1 at the origin, a start at x = -3 and direction +x, b is -3, cc is 8, disc is 1 and the hit
  // is at 3 - 1 = 2. Past the test above, a negative root means the start is inside.
  float hit = -b - std::sqrt(disc);
  if (hit < 0.0f) {
    if (!acceptInside) return false;
    t = 0.0f;
    normal = dir * -1.0f;
    return true;
  }
  if (hit > maxDistance) return false;
  t = hit;
  normal = (from + dir * hit - c) / radius;
  return true;
}

// Callers take the zero vector as a refusal, so a zero, NaN or infinite direction ends the query
// before it reaches Bullet.
Vector3 NormalisedOrZero(const Vector3& d) {
  float m = d.Magnitude();
  return m > 1e-12f && std::isfinite(m) ? d / m : Vector3::zero();
}

float ClampDistance(float d) { return std::isfinite(d) ? std::min(d, kLongestRay) : kLongestRay; }

}  // namespace

namespace physics_detail {
// Layers outside the matrix collide with everything, which also keeps the array index and the
// shift in range.
bool LayersCollide(int a, int b) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return true;
  return (g_layerMatrix[a] & (1u << b)) != 0;
}
bool AllLayersCollide() { return g_allLayersCollide; }
}  // namespace physics_detail

// ---------------------------------------------------------------- the world's ray tests

bool PhysicsWorld::Impl::CastSolid(const Vector3& from, const Vector3& dir, float maxDistance, uint32_t mask,
                                   const BodyRec* exclude, SolidHit& out) {
  // The walk holds all the state of one cast. out is written only on a hit, so on a miss the
  // caller's value stays as it was.
  RayWalk walk(from, dir, maxDistance);
  walk.w = this;
  walk.mask = mask;
  walk.exclude = exclude;
  // The wheel's ray (it excludes its own body) counts a mount sunk into the ground as fully
  // compressed; scene queries, like the usual engines', do not see a collider they start in.
  walk.acceptInside = exclude != nullptr;
  broadphase.rayTest(ToBt(from), ToBt(from + dir * maxDistance), walk);
  if (!walk.found) return false;
  out = walk.best;
  return true;
}

// Appends to out in the order the broadphase visits objects, not by distance; RaycastAll sorts
// afterwards. acceptInside stays false, so colliders the ray starts in are left out.
void PhysicsWorld::Impl::CastSolidAll(const Vector3& from, const Vector3& dir, float maxDistance, uint32_t mask,
                                      std::vector<SolidHit>& out) {
  RayWalk walk(from, dir, maxDistance);
  walk.w = this;
  walk.mask = mask;
  walk.all = &out;
  broadphase.rayTest(ToBt(from), ToBt(from + dir * maxDistance), walk);
}

// Boxes and spheres are solved directly, other shapes go through Bullet. dir must be a unit vector
// for out.distance to be a real distance, and out is left alone when the answer is false.
bool PhysicsWorld::Impl::RayShape(const ColliderRec* r, const Pose& pose, const Vector3& from, const Vector3& dir,
                                  float maxDistance, bool acceptInside, SolidHit& out) {
  if (!r->shape) return false;
  float t = 0.0f;
  Vector3 n;
  if (r->kind == ColliderShape::Box || r->kind == ColliderShape::Sphere) {
    bool hit = r->kind == ColliderShape::Box ? RayBox(pose, r->half, from, dir, maxDistance, acceptInside, t, n)
                                             : RaySphere(pose.p, r->radius, from, dir, maxDistance, acceptInside, t, n);
    if (!hit) return false;
    out.rec = const_cast<ColliderRec*>(r);
    out.point = from + dir * t;
    out.normal = n;
    out.distance = t;
    out.triangle = -1;
    return true;
  }
  btVector3 a = ToBt(from), b = ToBt(from + dir * maxDistance);
  btTransform xf = ToBt(pose);
  // queryObject is shared by all calls, so both its shape and its placement must be set each time
  // before the test.
  queryObject.setCollisionShape(r->shape.get());
  queryObject.setWorldTransform(xf);
  ShapeRay cb(a, b);
  // Mesh triangles met from behind do not count as hits, and convex shapes are tested with
  // Bullet's GJK cast instead of its default one.
  cb.m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces | btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), a), btTransform(btQuaternion::getIdentity(), b),
                                  &queryObject, r->shape.get(), xf, cb);
  if (!cb.hasHit()) return false;
  // A fraction of 0 means the ray already touches or is inside the shape at its start; this
  // applies the same acceptInside rule as the box and sphere tests.
  if (cb.m_closestHitFraction <= 0 && !acceptInside) return false;
  out.rec = const_cast<ColliderRec*>(r);
  out.point = FromBt(cb.m_hitPointWorld);
  out.normal = FromBt(cb.m_hitNormalWorld.normalized());
  // Bullet gives the hit as a fraction of the segment: 0.25 of a 40 long ray is a distance of 10.
  out.distance = static_cast<float>(cb.m_closestHitFraction) * maxDistance;
  // The index is passed on only for records with a mesh array, since FillHit uses it to look up
  // corners in meshIndices.
  out.triangle = r->meshArray ? cb.triangle : -1;
  return true;
}

namespace {

struct AabbCollect : btBroadphaseAabbCallback {
  std::vector<const btCollisionObject*>* out = nullptr;
  bool process(const btBroadphaseProxy* proxy) override {
    out->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
};

// Bullet's own contact test between a probe and one object, for the shapes the simple tests
// do not cover (meshes).
struct PairProbe : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* self = nullptr;
  bool hullsOnly = false;
  std::vector<const ColliderRec*> found;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    // Bullet also reports points where the shapes are merely close; a positive distance is a gap,
    // so only touching or overlapping points count.
    if (cp.getDistance() > 0) return 0;
    // Bullet may put the probe on either side of the pair, so the other side is found by
    // comparison.
    const btCollisionObjectWrapper* other = w0->getCollisionObject() == self ? w1 : w0;
    const ColliderRec* r = RecOfWrapper(other);
    // One collider can yield many contact points but is listed once. With hullsOnly set, the
    // body's boxes and other simple shapes are skipped, because OverlapSolids has already tested
    // them more exactly.
    if (r && r->comp && (!hullsOnly || r->kind == ColliderShape::Mesh) &&
        std::find(found.begin(), found.end(), r) == found.end())
      found.push_back(r);
    return 0;
  }
};

}  // namespace

// The broadphase first gives the objects whose bounds meet the probe's, then each is tested
// precisely. Pairs of simple shapes use Overlap, and anything involving a mesh uses Bullet's
// contact test. Layers are not checked here; that is left to the caller.
void PhysicsWorld::Impl::OverlapSolids(const WorldShape& probe, btCollisionObject* probeObject, bool probeIsMesh,
                                       const BodyRec* exclude, std::vector<ColliderRec*>& out) {
  Aabb box = AabbOf(probe);
  std::vector<const btCollisionObject*> candidates;
  AabbCollect collect;
  collect.out = &candidates;
  broadphase.aabbTest(ToBt(box.min), ToBt(box.max), collect);
  auto add = [&](const ColliderRec* r) {
    auto* m = const_cast<ColliderRec*>(r);
    // Hits can arrive from both the simple test and Bullet's, so each collider is added once.
    if (std::find(out.begin(), out.end(), m) == out.end()) out.push_back(m);
  };
  auto bullet = [&](const btCollisionObject* o, bool hullsOnly) {
    PairProbe cb;
    cb.self = probeObject;
    cb.hullsOnly = hullsOnly;
    world.contactPairTest(probeObject, const_cast<btCollisionObject*>(o), cb);
    for (const ColliderRec* r : cb.found) add(r);
  };
  for (const btCollisionObject* o : candidates) {
    if (o == probeObject) continue;
    if (o->getUserIndex() == kStaticObject) {
      auto* r = static_cast<const ColliderRec*>(o->getUserPointer());
      if (!r->comp) continue;
      if (probeIsMesh || r->kind == ColliderShape::Mesh) bullet(o, false);
      else if (Overlap(probe, WorldShapeOf(r, FromBt(o->getWorldTransform())))) add(r);
    } else if (o->getUserIndex() == kBodyObject) {
      auto* b = static_cast<const BodyRec*>(o->getUserPointer());
      if (b == exclude || b->solids.empty()) continue;
      if (probeIsMesh) {
        bullet(o, false);
        continue;
      }
      Pose bodyPose = BodyObjectPose(b);
      // A body may mix simple shapes and mesh hulls. The simple ones are tested one by one, and a
      // single Bullet test after the loop covers the hulls, however many there are.
      bool hulls = false;
      for (const ColliderRec* r : b->solids) {
        if (r->kind == ColliderShape::Mesh) {
          hulls = true;
          continue;
        }
        WorldShape s = WorldShapeOf(r, bodyPose * r->localInBody);
        if (AabbOf(s).Overlaps(box) && Overlap(probe, s)) add(r);
      }
      if (hulls) bullet(o, true);
    }
  }
}

void PhysicsWorld::Impl::FillHit(const SolidHit& h, RaycastHit& hit) const {
  hit = RaycastHit{};
  hit.collider = Ref<Collider>(h.rec->comp);
  if (h.rec->body && h.rec->body->comp) hit.rigidbody = Ref<Rigidbody>(h.rec->body->comp);
  hit.point = h.point;
  hit.normal = h.normal;
  hit.distance = h.distance;
  // Boxes, spheres and other non-mesh hits carry triangle -1 and end here with the triangle fields
  // at their defaults.
  if (h.triangle < 0 || !h.rec->mesh) return;
  // A mesh: the corners' weights at the hit point, and the texture coordinate they give.
  const ColliderRec* r = h.rec;
  size_t t = static_cast<size_t>(h.triangle);
  // Triangle t uses indices 3t to 3t + 2, so triangle 4 needs at least 15 entries. An index past
  // the end leaves the hit without triangle details.
  if (3 * t + 2 >= r->meshIndices.size()) return;
  Pose pose = r->body ? BodyShapePose(r) : StaticShapePose(r);
  int i0 = r->meshIndices[3 * t], i1 = r->meshIndices[3 * t + 1], i2 = r->meshIndices[3 * t + 2];
  // The hit point is in world space, so the corners are moved there as well before the weights are
  // worked out.
  Vector3 a = pose.Apply(FromBt(r->meshVerts[static_cast<size_t>(i0)]));
  Vector3 b = pose.Apply(FromBt(r->meshVerts[static_cast<size_t>(i1)]));
  Vector3 c = pose.Apply(FromBt(r->meshVerts[static_cast<size_t>(i2)]));
  hit.triangleIndex = h.triangle;
  hit.barycentricCoordinate = Barycentric(h.point, a, b, c);
  const auto& uv = r->mesh->uvs;
  // Texture coordinates are looked up by vertex index, so they are used only when there is exactly
  // one per position.
  if (uv.size() == r->mesh->positions.size()) {
    const Vector3& w = hit.barycentricCoordinate;
    hit.textureCoord = uv[static_cast<size_t>(i0)] * w.x + uv[static_cast<size_t>(i1)] * w.y + uv[static_cast<size_t>(i2)] * w.z;
  }
}

// ---------------------------------------------------------------- public queries

Transform* RaycastHit::transform() const {
  // A collider on a body answers with the body's transform, which may belong to a parent object;
  // null means neither reference resolves any more.
  if (Rigidbody* b = rigidbody.Get()) return b->transform();
  if (Collider* c = collider.Get()) return c->transform();
  return nullptr;
}

namespace Physics {

bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
             QueryTriggerInteraction triggers) {
  // Cleared before the checks, so a refused or missed ray cannot leave an earlier result in the
  // caller's hit.
  hit = RaycastHit{};
  PhysicsWorld::Impl* w = CurrentImpl();
  Vector3 dir = NormalisedOrZero(direction);
  // Written as !(maxDistance > 0) so that NaN is refused too, which maxDistance <= 0 would let
  // through.
  if (!w || dir == Vector3::zero() || !(maxDistance > 0.0f) || !origin.IsFinite()) return false;
  float length = ClampDistance(maxDistance);
  // Changes still waiting for the next step are put in place first, so the ray sees colliders as
  // code has just left them.
  w->Flush();
  SolidHit best;
  bool found = w->CastSolid(origin, dir, length, layerMask, nullptr, best);
  if (WantTriggers(triggers)) {
    // Triggers compete with the best solid. With a solid at 6, a trigger at 4 replaces it and one
    // at 9 is out of reach; at an equal distance the solid stays.
    float limit = found ? best.distance : length;
    // The callback's return value is the grid's new limit: a hit shortens the rest of the walk,
    // and cur leaves it as it is.
    w->grid.Ray(origin, dir, limit, [&](ColliderRec* r, const WorldShape&, float cur) {
      SolidHit h;
      if (InMask(layerMask, r) && w->RayShape(r, w->StaticShapePose(r), origin, dir, cur, false, h) && h.distance < cur) {
        best = h;
        found = true;
        return h.distance;
      }
      return cur;
    });
    ForBodyTriggers(*w, [&](ColliderRec* r) {
      SolidHit h;
      float cur = found ? best.distance : length;
      if (InMask(layerMask, r) && w->RayShape(r, w->BodyShapePose(r), origin, dir, cur, false, h) && h.distance < cur) {
        best = h;
        found = true;
      }
    });
  }
  if (!found) return false;
  w->FillHit(best, hit);
  return true;
}

bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask,
             QueryTriggerInteraction triggers) {
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers) {
  return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                   uint32_t layerMask, QueryTriggerInteraction triggers) {
  std::vector<RaycastHit> out;
  PhysicsWorld::Impl* w = CurrentImpl();
  Vector3 dir = NormalisedOrZero(direction);
  if (!w || dir == Vector3::zero() || !(maxDistance > 0.0f) || !origin.IsFinite()) return out;
  float length = ClampDistance(maxDistance);
  w->Flush();
  std::vector<SolidHit> hits;
  w->CastSolidAll(origin, dir, length, layerMask, hits);
  if (WantTriggers(triggers)) {
    // Returning cur unchanged keeps the grid walking the whole length, since hits behind the
    // nearest are wanted as well.
    w->grid.Ray(origin, dir, length, [&](ColliderRec* r, const WorldShape&, float cur) {
      SolidHit h;
      if (InMask(layerMask, r) && w->RayShape(r, w->StaticShapePose(r), origin, dir, length, false, h)) hits.push_back(h);
      return cur;
    });
    ForBodyTriggers(*w, [&](ColliderRec* r) {
      SolidHit h;
      if (InMask(layerMask, r) && w->RayShape(r, w->BodyShapePose(r), origin, dir, length, false, h)) hits.push_back(h);
    });
  }
  // One hit per collider: its nearest.
  std::sort(hits.begin(), hits.end(), [](const SolidHit& a, const SolidHit& b) { return a.distance < b.distance; });
  // The hits are sorted, so the first one seen for a collider is its nearest: A at 2, B at 3, A at
  // 5 gives A at 2 and B at 3. The result is therefore also ordered by distance.
  std::vector<const ColliderRec*> seen;
  for (const SolidHit& h : hits) {
    if (std::find(seen.begin(), seen.end(), h.rec) != seen.end()) continue;
    seen.push_back(h.rec);
    RaycastHit rh;
    w->FillHit(h, rh);
    out.push_back(rh);
  }
  return out;
}

namespace {

// Takes the probe in two forms that must describe the same volume: a Bullet shape for tests
// against meshes and a WorldShape for the rest. Each collider appears once, solids before
// triggers.
std::vector<Collider*> Overlap(btConvexShape& shape, const Pose& pose, const WorldShape& probe, uint32_t mask,
                               QueryTriggerInteraction triggers) {
  std::vector<Collider*> out;
  PhysicsWorld::Impl* w = CurrentImpl();
  if (!w) return out;
  w->Flush();
  btCollisionObject obj;
  obj.setCollisionShape(&shape);
  obj.setWorldTransform(ToBt(pose));
  obj.setUserIndex(kQueryObject);
  std::vector<ColliderRec*> solids;
  w->OverlapSolids(probe, &obj, false, nullptr, solids);
  for (ColliderRec* r : solids)
    if (InMask(mask, r)) out.push_back(r->comp);
  if (WantTriggers(triggers)) {
    Aabb box = AabbOf(probe);
    auto add = [&](ColliderRec* r, const WorldShape& s) {
      // The qualified name is needed because this function is itself called Overlap and would hide
      // the shape test.
      if (r->comp && InMask(mask, r) && physics_detail::Overlap(probe, s) &&
          std::find(out.begin(), out.end(), r->comp) == out.end())
        out.push_back(r->comp);
    };
    w->grid.Query(box, add);
    ForBodyTriggers(*w, [&](ColliderRec* r) { add(r, w->WorldShapeOf(r, w->BodyShapePose(r))); });
  }
  return out;
}

}  // namespace

std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, uint32_t layerMask,
                                     QueryTriggerInteraction triggers) {
  // Negative and NaN radii give an empty result, while 0 is allowed and acts as a point. Only
  // Bullet's shape is raised to a minimum size; the simple test keeps the radius given.
  if (!(radius >= 0.0f) || !center.IsFinite()) return {};
  btSphereShape s(std::max(radius, 1e-4f));
  return Overlap(s, {center, Quaternion::identity()}, WorldShape::MakeSphere(center, radius), layerMask, triggers);
}

std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation,
                                  uint32_t layerMask, QueryTriggerInteraction triggers) {
  if (!center.IsFinite() || !halfExtents.IsFinite()) return {};
  Vector3 h = Vector3::Max(halfExtents, {1e-4f, 1e-4f, 1e-4f});
  btBoxShape s(ToBt(h));
  // Bullet's usual margin of 0.04 would be too thick for a thin box, so it is limited to a tenth
  // of the smallest half extent: half extents (1, 1, 0.1) give 0.01, and (2, 2, 2) keep 0.04.
  s.setMargin(std::min(0.04f, 0.1f * std::min(h.x, std::min(h.y, h.z))));
  Pose pose{center, orientation.Normalized()};
  return Overlap(s, pose, WorldShape::MakeBox(pose, h), layerMask, triggers);
}

void IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
  if (ignore) {
    // Both directions are written: ignoring 3 and 5 clears bit 5 of row 3 and bit 3 of row 5. For
    // a == b the two lines touch the same bit.
    g_layerMatrix[a] &= ~(1u << b);
    g_layerMatrix[b] &= ~(1u << a);
  } else {
    g_layerMatrix[a] |= 1u << b;
    g_layerMatrix[b] |= 1u << a;
  }
  // Recomputed from all rows, because allowing one pair again does not tell whether some other
  // pair is still ignored.
  g_allLayersCollide = true;
  for (uint32_t row : g_layerMatrix) g_allLayersCollide = g_allLayersCollide && row == 0xFFFFFFFFu;
}

// Layers outside 0 to 31 are reported as not ignored, matching LayersCollide.
bool GetIgnoreLayerCollision(int a, int b) { return !LayersCollide(a, b); }

void ResetLayerCollisionMatrix() {
  for (uint32_t& row : g_layerMatrix) row = 0xFFFFFFFFu;
  g_allLayersCollide = true;
}

void SyncTransforms() {
  if (PhysicsWorld::Impl* w = CurrentImpl()) w->CheckAllStatics();
}

}  // namespace Physics

}  // namespace furrow
