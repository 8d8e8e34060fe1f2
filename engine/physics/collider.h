// Colliders: the shapes of scene objects. A collider belongs to the nearest enabled rigid body
// on its object or above it; without one it is static. A trigger reports overlaps and has no
// contact response.
#pragma once

#include <memory>

#include "engine/core/engine.h"
#include "engine/physics/physic_material.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_mesh.h"

namespace furrow {

class Rigidbody;
namespace physics_detail {
struct ColliderRec;
struct WorldAccess;
}  // namespace physics_detail

enum class ColliderShape { Box, Sphere, Capsule, Mesh, Wheel };

class Collider : public Behaviour {
 public:
  ~Collider() override;

  ColliderShape shapeKind() const { return m_shape; }
  bool isTrigger() const { return m_isTrigger; }
  void set_isTrigger(bool trigger);
  // Null: the default surface (friction 0.6, no bounce, average).
  std::shared_ptr<PhysicMaterial> sharedMaterial() const { return m_material; }
  void set_sharedMaterial(std::shared_ptr<PhysicMaterial> material);

  // The rigid body this collider moves with, or null for a static collider.
  Rigidbody* attachedRigidbody() const;
  // World-space box around the collider.
  Bounds bounds() const;
  // The point of the collider nearest to `position` (the position itself when inside).
  // Mesh colliders answer with their bounds.
  Vector3 ClosestPoint(const Vector3& position) const;
  // A ray against this collider alone (triggers included).
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  explicit Collider(ColliderShape shape) : m_shape(shape) {}
  // Shape parameters changed: the world rebuilds the shape before the next step or query.
  void ShapeChanged();

 private:
  friend struct physics_detail::WorldAccess;
  ColliderShape m_shape;
  bool m_isTrigger = false;
  std::shared_ptr<PhysicMaterial> m_material;
  physics_detail::ColliderRec* m_rec = nullptr;
};

class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(ColliderShape::Box) {}
  Vector3 center() const { return m_center; }
  void set_center(const Vector3& c);
  Vector3 size() const { return m_size; }
  // Negative and non-finite sizes are refused.
  void set_size(const Vector3& s);

 private:
  Vector3 m_center;
  Vector3 m_size{1, 1, 1};
};

class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(ColliderShape::Sphere) {}
  Vector3 center() const { return m_center; }
  void set_center(const Vector3& c);
  float radius() const { return m_radius; }
  void set_radius(float r);

 private:
  Vector3 m_center;
  float m_radius = 0.5f;
};

// A capsule along the local X (0), Y (1) or Z (2) axis; height counts the end caps.
class CapsuleCollider : public Collider {
 public:
  CapsuleCollider() : Collider(ColliderShape::Capsule) {}
  Vector3 center() const { return m_center; }
  void set_center(const Vector3& c);
  float radius() const { return m_radius; }
  void set_radius(float r);
  float height() const { return m_height; }
  void set_height(float h);
  int direction() const { return m_direction; }
  void set_direction(int axis);

 private:
  Vector3 m_center;
  float m_radius = 0.5f;
  float m_height = 2.0f;
  int m_direction = 1;
};

// Triangles in the object's local space. On a rigid body (or when `convex` is set) the
// collider is the convex hull of the points; ray hits on a static mesh report the texture
// coordinate of the hit point.
class MeshCollider : public Collider {
 public:
  MeshCollider() : Collider(ColliderShape::Mesh) {}
  std::shared_ptr<const PhysicsMesh> sharedMesh() const { return m_mesh; }
  // A mesh whose data is faulty is refused with an error in the log (the collider stays empty).
  void set_sharedMesh(std::shared_ptr<const PhysicsMesh> mesh);
  bool convex() const { return m_convex; }
  void set_convex(bool c);

 private:
  std::shared_ptr<const PhysicsMesh> m_mesh;
  bool m_convex = false;
};

}  // namespace furrow
