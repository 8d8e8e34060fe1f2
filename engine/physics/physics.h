// Project physics settings and scene queries: ray casts, overlaps and the layer collision matrix.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/layers.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace furrow {

class Collider;
class Rigidbody;

// Whether a query sees trigger volumes: the project setting, never, or always.
enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

struct RaycastHit {
  Ref<Collider> collider;
  Ref<Rigidbody> rigidbody;  // the body the collider belongs to, if any
  Vector3 point;
  Vector3 normal;
  float distance = 0.0f;
  // Mesh colliders only: the hit triangle, the barycentric weights of its corners and the
  // texture coordinate interpolated from them (zero for other shapes).
  int triangleIndex = -1;
  Vector3 barycentricCoordinate;
  Vector2 textureCoord;
  // The body's transform when the collider belongs to one, else the collider's own.
  Transform* transform() const;
};

namespace Physics {

inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
// Every layer except "Ignore Raycast".
inline constexpr uint32_t kDefaultRaycastLayers = ~(1u << Layers::kIgnoreRaycast);

// Gravity for every body that uses it; read at the start of each physics step.
inline Vector3 gravity{0.0f, -9.81f, 0.0f};
// Whether queries with QueryTriggerInteraction::UseGlobal see triggers (engine default: they do).
inline bool queriesHitTriggers = true;

// The first hit along the ray within maxDistance. The direction need not be normalised.
bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance = Mathf::Infinity,
             uint32_t layerMask = kDefaultRaycastLayers,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Mathf::Infinity,
             uint32_t layerMask = kDefaultRaycastLayers,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Mathf::Infinity,
             uint32_t layerMask = kDefaultRaycastLayers,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
// Every collider the ray crosses (its first hit on each), nearest first.
std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance = Mathf::Infinity,
                                   uint32_t layerMask = kDefaultRaycastLayers,
                                   QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

// Colliders touching a sphere or an oriented box (half extents), in no particular order.
std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, uint32_t layerMask = kAllLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                  const Quaternion& orientation = Quaternion::identity(),
                                  uint32_t layerMask = kAllLayers,
                                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

// The layer collision matrix (all pairs collide by default). It also decides which trigger
// pairs report.
void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
bool GetIgnoreLayerCollision(int layerA, int layerB);
void ResetLayerCollisionMatrix();

// Colliders without a rigid body are expected to stay where they are (give anything that moves
// a kinematic body). The world checks 16 of them per physics step in turn, so a moved one is
// noticed within (static colliders / 16) steps, about a second in a scene of 800, and every
// step after that; this makes the world notice every moved one now.
void SyncTransforms();

}  // namespace Physics

}  // namespace furrow
