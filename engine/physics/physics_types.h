// Registration of the physics components and records with the reflection registry, and the
// JSON forms of physics materials and meshes for fields of other libraries' types.
#pragma once

#include <memory>

#include "engine/physics/physic_material.h"
#include "engine/physics/physics_mesh.h"
#include "engine/reflect/registry.h"

namespace furrow {

// Registers Rigidbody, BoxCollider, SphereCollider, CapsuleCollider, MeshCollider,
// WheelCollider and ConfigurableJoint with their fields (idempotent).
void RegisterPhysicsTypes();

// A material in content: null, the name of a material already defined, or an object
// {"name", "dynamicFriction", "staticFriction", "bounciness", "frictionCombine",
// "bounceCombine"} that defines (or redefines) the named material.
template <> struct JsonCodec<std::shared_ptr<PhysicMaterial>> {
  static void Read(std::shared_ptr<PhysicMaterial>& v, const Json& j, LoadContext& ctx);
  static Json Write(const std::shared_ptr<PhysicMaterial>& v, SaveContext& ctx);
  static void Copy(std::shared_ptr<PhysicMaterial>& d, const std::shared_ptr<PhysicMaterial>& s, CopyContext&) { d = s; }
};

// A mesh in content: null or {"positions": [x, y, z, ...], "indices": [...], "uvs": [u, v, ...]}.
// Copies share the data.
template <> struct JsonCodec<std::shared_ptr<const PhysicsMesh>> {
  static void Read(std::shared_ptr<const PhysicsMesh>& v, const Json& j, LoadContext& ctx);
  static Json Write(const std::shared_ptr<const PhysicsMesh>& v, SaveContext& ctx);
  static void Copy(std::shared_ptr<const PhysicsMesh>& d, const std::shared_ptr<const PhysicsMesh>& s, CopyContext&) {
    d = s;
  }
};

}  // namespace furrow
