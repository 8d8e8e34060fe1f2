/*
 * Describes the physics enums, records and components by name for the reflection system, and
 * converts materials and meshes to and from JSON. RegisterPhysicsTypes ties rigid body and
 * collider names to getter and setter pairs, but joints and the small records to plain members.
 * Materials go through the PhysicMaterial library, so one name gives one shared object, and a
 * material must be defined before its bare name can be read. Meshes have no such table: each one
 * read is a new object, handed over after PhysicsMesh::Validate has passed it.
 */
#include "engine/physics/physics_types.h"

#include "engine/physics/collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

namespace furrow {

namespace {

// Fields every collider but the wheel shares (registered on each concrete type).
template <class T>
void ColliderFields(TypeBuilder<T>& f) {
  // The members belong to Collider, so &Collider::isTrigger has a type that names Collider, not T.
  // The cast turns it into a member pointer of T, to match the builder of the concrete type being
  // registered.
  f.Property("isTrigger", static_cast<bool (T::*)() const>(&Collider::isTrigger),
             static_cast<void (T::*)(bool)>(&Collider::set_isTrigger));
  f.Property("material", static_cast<std::shared_ptr<PhysicMaterial> (T::*)() const>(&Collider::sharedMaterial),
             static_cast<void (T::*)(std::shared_ptr<PhysicMaterial>)>(&Collider::set_sharedMaterial));
}

float ReadNonNegative(const Json& j, LoadContext& ctx) {
  float v = ReadFloat(j, ctx);
  if (v < 0.0f) ctx.Fail("expected a number of at least 0");
  return v;
}

}  // namespace

void RegisterPhysicsTypes() {
  // The values are bits that can be combined. The last three entries are such sums: FreezePosition
  // is 2 + 4 + 8 = 14, FreezeRotation is 16 + 32 + 64 = 112, and FreezeAll is 14 + 112 = 126.
  Reflect::Enum<RigidbodyConstraints>("RigidbodyConstraints",
                                      {{"None", 0},
                                       {"FreezePositionX", 2},
                                       {"FreezePositionY", 4},
                                       {"FreezePositionZ", 8},
                                       {"FreezeRotationX", 16},
                                       {"FreezeRotationY", 32},
                                       {"FreezeRotationZ", 64},
                                       {"FreezePosition", 14},
                                       {"FreezeRotation", 112},
                                       {"FreezeAll", 126}});
  Reflect::Enum<ConfigurableJointMotion>("ConfigurableJointMotion", {{"Locked", 0}, {"Limited", 1}, {"Free", 2}});
  // These numbers are the enum's own values and not the ranking used when surfaces meet: Multiply
  // is 1 and Minimum 2, yet Multiply wins over Minimum.
  Reflect::Enum<PhysicMaterialCombine>("PhysicMaterialCombine",
                                       {{"Average", 0}, {"Multiply", 1}, {"Minimum", 2}, {"Maximum", 3}});

  Reflect::Record<JointSpring>("JointSpring", [](auto& f) {
    f.Field("spring", &JointSpring::spring).Range(0, 1e8);
    f.Field("damper", &JointSpring::damper).Range(0, 1e7);
    f.Field("targetPosition", &JointSpring::targetPosition).Range(0, 1);
  });
  Reflect::Record<WheelFrictionCurve>("WheelFrictionCurve", [](auto& f) {
    f.Field("extremumSlip", &WheelFrictionCurve::extremumSlip);
    f.Field("extremumValue", &WheelFrictionCurve::extremumValue);
    f.Field("asymptoteSlip", &WheelFrictionCurve::asymptoteSlip);
    f.Field("asymptoteValue", &WheelFrictionCurve::asymptoteValue);
    f.Field("stiffness", &WheelFrictionCurve::stiffness);
  });
  // One record serves both kinds of joint limit. ApplyJointLimits uses `limit` as a distance for
  // linearLimit and as degrees for the angular ones.
  Reflect::Record<SoftJointLimit>("SoftJointLimit", [](auto& f) {
    f.Field("limit", &SoftJointLimit::limit);
    f.Field("bounciness", &SoftJointLimit::bounciness);
    f.Field("contactDistance", &SoftJointLimit::contactDistance);
  });

  Reflect::Component<Rigidbody>("Rigidbody", [](auto& f) {
    // The range begins above zero, so a massless body lies outside it.
    f.Property("mass", &Rigidbody::mass, &Rigidbody::set_mass).Range(1e-3, 1e6);
    f.Property("drag", &Rigidbody::drag, &Rigidbody::set_drag);
    f.Property("angularDrag", &Rigidbody::angularDrag, &Rigidbody::set_angularDrag);
    f.Property("useGravity", &Rigidbody::useGravity, &Rigidbody::set_useGravity);
    f.Property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::set_isKinematic);
    f.Property("constraints", &Rigidbody::constraints, &Rigidbody::set_constraints);
    f.Property("maxAngularVelocity", &Rigidbody::maxAngularVelocity, &Rigidbody::set_maxAngularVelocity);
    f.Property("maxDepenetrationVelocity", &Rigidbody::maxDepenetrationVelocity,
               &Rigidbody::set_maxDepenetrationVelocity);
  });
  Reflect::Component<BoxCollider>("BoxCollider", [](auto& f) {
    ColliderFields(f);
    f.Property("center", &BoxCollider::center, &BoxCollider::set_center);
    f.Property("size", &BoxCollider::size, &BoxCollider::set_size);
  });
  Reflect::Component<SphereCollider>("SphereCollider", [](auto& f) {
    ColliderFields(f);
    f.Property("center", &SphereCollider::center, &SphereCollider::set_center);
    f.Property("radius", &SphereCollider::radius, &SphereCollider::set_radius);
  });
  Reflect::Component<CapsuleCollider>("CapsuleCollider", [](auto& f) {
    ColliderFields(f);
    f.Property("center", &CapsuleCollider::center, &CapsuleCollider::set_center);
    f.Property("radius", &CapsuleCollider::radius, &CapsuleCollider::set_radius);
    f.Property("height", &CapsuleCollider::height, &CapsuleCollider::set_height);
    f.Property("direction", &CapsuleCollider::direction, &CapsuleCollider::set_direction);
  });
  Reflect::Component<MeshCollider>("MeshCollider", [](auto& f) {
    ColliderFields(f);
    f.Property("convex", &MeshCollider::convex, &MeshCollider::set_convex);
    f.Property("sharedMesh", &MeshCollider::sharedMesh, &MeshCollider::set_sharedMesh);
  });
  // ColliderFields is not called here, so a wheel registers no isTrigger or material; its friction
  // is described by two curves of its own.
  Reflect::Component<WheelCollider>("WheelCollider", [](auto& f) {
    f.Property("center", &WheelCollider::center, &WheelCollider::set_center);
    f.Property("radius", &WheelCollider::radius, &WheelCollider::set_radius).Range(0.01, 10);
    f.Property("suspensionDistance", &WheelCollider::suspensionDistance, &WheelCollider::set_suspensionDistance)
        .Range(0, 10);
    f.Property("suspensionSpring", &WheelCollider::suspensionSpring, &WheelCollider::set_suspensionSpring);
    f.Property("mass", &WheelCollider::mass, &WheelCollider::set_mass).Range(1e-3, 1e4);
    f.Property("forwardFriction", &WheelCollider::forwardFriction, &WheelCollider::set_forwardFriction);
    f.Property("sidewaysFriction", &WheelCollider::sidewaysFriction, &WheelCollider::set_sidewaysFriction);
  });
  // Plain fields with no setters: nothing runs when one changes. UpdateJoints finds the change by
  // comparing the component with the snapshot in `built`, so a new setting that affects the
  // constraint must also be added to JointConfig, to Snapshot and to SameFrames or SameLimits.
  Reflect::Component<ConfigurableJoint>("ConfigurableJoint", [](auto& f) {
    f.Field("connectedBody", &ConfigurableJoint::connectedBody);
    f.Field("anchor", &ConfigurableJoint::anchor);
    f.Field("axis", &ConfigurableJoint::axis);
    f.Field("secondaryAxis", &ConfigurableJoint::secondaryAxis);
    f.Field("autoConfigureConnectedAnchor", &ConfigurableJoint::autoConfigureConnectedAnchor);
    f.Field("connectedAnchor", &ConfigurableJoint::connectedAnchor);
    f.Field("xMotion", &ConfigurableJoint::xMotion);
    f.Field("yMotion", &ConfigurableJoint::yMotion);
    f.Field("zMotion", &ConfigurableJoint::zMotion);
    f.Field("angularXMotion", &ConfigurableJoint::angularXMotion);
    f.Field("angularYMotion", &ConfigurableJoint::angularYMotion);
    f.Field("angularZMotion", &ConfigurableJoint::angularZMotion);
    f.Field("linearLimit", &ConfigurableJoint::linearLimit);
    f.Field("lowAngularXLimit", &ConfigurableJoint::lowAngularXLimit);
    f.Field("highAngularXLimit", &ConfigurableJoint::highAngularXLimit);
    f.Field("angularYLimit", &ConfigurableJoint::angularYLimit);
    f.Field("angularZLimit", &ConfigurableJoint::angularZLimit);
    f.Field("enableCollision", &ConfigurableJoint::enableCollision);
  });
}

// ---------------------------------------------------------------- materials

void JsonCodec<std::shared_ptr<PhysicMaterial>>::Read(std::shared_ptr<PhysicMaterial>& v, const Json& j,
                                                      LoadContext& ctx) {
  // Three forms are accepted: null for no material, a string that refers to a library entry, and
  // an object that defines or redefines one.
  if (j.is_null()) {
    v.reset();
    return;
  }
  if (j.is_string()) {
    std::string name = j.get<std::string>();
    v = PhysicMaterial::Find(name);
    if (!v) ctx.Fail("expected the name of a defined physics material; there is none named \"" + name + "\"");
    return;
  }
  if (!j.is_object()) ctx.Fail("expected null, a physics material's name or a physics material object");
  // Filled aside and copied to the library entry only after the loop, so the shared material does
  // not change while keys are still being read. Keys left out take the class defaults, even on a
  // redefinition: a second "Ice" object without staticFriction sets it back to 0.6.
  PhysicMaterial m;
  bool named = false;
  for (auto it = j.begin(); it != j.end(); ++it) {
    // Lives for one pass of the loop, so the context's path names the key being read when Fail is
    // called.
    LoadContext::PathScope p(ctx, it.key());
    const std::string& k = it.key();
    if (k == "name") {
      JsonCodec<std::string>::Read(m.name, it.value(), ctx);
      if (m.name.empty()) ctx.Fail("expected a non-empty name");
      named = true;
    } else if (k == "dynamicFriction") {
      m.dynamicFriction = ReadNonNegative(it.value(), ctx);
    } else if (k == "staticFriction") {
      m.staticFriction = ReadNonNegative(it.value(), ctx);
    } else if (k == "bounciness") {
      m.bounciness = ReadNonNegative(it.value(), ctx);
      if (m.bounciness > 1.0f) ctx.Fail("expected a number from 0 to 1");
    } else if (k == "frictionCombine") {
      JsonCodec<PhysicMaterialCombine>::Read(m.frictionCombine, it.value(), ctx);
    } else if (k == "bounceCombine") {
      JsonCodec<PhysicMaterialCombine>::Read(m.bounceCombine, it.value(), ctx);
    } else {
      ctx.Fail("unknown key of a physics material");
    }
  }
  if (!named) ctx.Fail("a physics material needs a \"name\"");
  // Copying into the existing object, rather than making a new one, keeps its identity. Colliders
  // that already hold the material see the new values, and code that compares material objects
  // still recognises the surface.
  v = PhysicMaterial::GetOrCreate(m.name);
  *v = m;
}

Json JsonCodec<std::shared_ptr<PhysicMaterial>>::Write(const std::shared_ptr<PhysicMaterial>& v, SaveContext& ctx) {
  // Writes the whole definition, not a bare name, so the output can be read without the material
  // being defined first. Reading it back goes through GetOrCreate, so several copies of one name
  // end up as one object.
  if (!v) return nullptr;
  return Json{{"name", v->name},
              {"dynamicFriction", FloatToJson(v->dynamicFriction)},
              {"staticFriction", FloatToJson(v->staticFriction)},
              {"bounciness", FloatToJson(v->bounciness)},
              {"frictionCombine", JsonCodec<PhysicMaterialCombine>::Write(v->frictionCombine, ctx)},
              {"bounceCombine", JsonCodec<PhysicMaterialCombine>::Write(v->bounceCombine, ctx)}};
}

// ---------------------------------------------------------------- meshes

// GCC 12 misreads the path building of LoadContext::PathScope once inlined here (a known
// false -Wrestrict report about std::string); nothing overlaps.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

// Coordinates come as flat lists of numbers, not nested points. The keys may appear in any order,
// so checks between the lists wait for Validate at the end.
void JsonCodec<std::shared_ptr<const PhysicsMesh>>::Read(std::shared_ptr<const PhysicsMesh>& v, const Json& j,
                                                         LoadContext& ctx) {
  if (j.is_null()) {
    v.reset();
    return;
  }
  if (!j.is_object()) ctx.Fail("expected null or a mesh {\"positions\", \"indices\", \"uvs\"}");
  auto m = std::make_shared<PhysicsMesh>();
  // Reads a flat list whose length must divide by `group`: 7 numbers for positions fail because 7
  // % 3 is 1. The callers depend on this, since their loops read f[i + 1] and f[i + 2] without a
  // bounds check.
  auto numbers = [&](const Json& a, size_t group, const char* what) {
    if (!a.is_array() || a.size() % group != 0) {
      std::string expected = "expected an array of ";
      expected += what;
      expected += group == 3 ? " (3 numbers each)" : " (2 numbers each)";
      ctx.Fail(expected);
    }
    std::vector<float> out;
    out.reserve(a.size());
    for (size_t i = 0; i < a.size(); ++i) {
      LoadContext::PathScope p(ctx, i);
      out.push_back(ReadFloat(a[i], ctx));
    }
    return out;
  };
  for (auto it = j.begin(); it != j.end(); ++it) {
    LoadContext::PathScope p(ctx, it.key());
    const std::string& k = it.key();
    if (k == "name") {
      JsonCodec<std::string>::Read(m->name, it.value(), ctx);
    } else if (k == "positions") {
      std::vector<float> f = numbers(it.value(), 3, "positions");
      for (size_t i = 0; i < f.size(); i += 3) m->positions.push_back({f[i], f[i + 1], f[i + 2]});
    } else if (k == "uvs") {
      std::vector<float> f = numbers(it.value(), 2, "texture coordinates");
      for (size_t i = 0; i < f.size(); i += 2) m->uvs.push_back({f[i], f[i + 1]});
    } else if (k == "indices") {
      const Json& a = it.value();
      if (!a.is_array()) ctx.Fail("expected an array of vertex indices");
      for (size_t i = 0; i < a.size(); ++i) {
        LoadContext::PathScope q(ctx, i);
        int n = ReadInt(a[i], ctx);
        // Must come before the cast, which would turn -1 into 4294967295.
        if (n < 0) ctx.Fail("expected an index of at least 0");
        m->indices.push_back(static_cast<uint32_t>(n));
      }
    } else {
      ctx.Fail("unknown key of a mesh");
    }
  }
  std::string fault = m->Validate();
  if (!fault.empty()) ctx.Fail("a usable mesh; " + fault);
  // `v` is left alone until this line, so it never holds a half-read mesh; the move also turns the
  // mutable mesh into a shared const one.
  v = std::move(m);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Mirrors Read's flat layout: two positions become six numbers. `uvs` is written even when empty,
// which Read accepts because 0 % 2 is 0, while an empty name is left out.
Json JsonCodec<std::shared_ptr<const PhysicsMesh>>::Write(const std::shared_ptr<const PhysicsMesh>& v, SaveContext&) {
  if (!v) return nullptr;
  Json positions = Json::array(), uvs = Json::array(), indices = Json::array();
  for (const Vector3& p : v->positions) {
    positions.push_back(FloatToJson(p.x));
    positions.push_back(FloatToJson(p.y));
    positions.push_back(FloatToJson(p.z));
  }
  for (const Vector2& t : v->uvs) {
    uvs.push_back(FloatToJson(t.x));
    uvs.push_back(FloatToJson(t.y));
  }
  for (uint32_t i : v->indices) indices.push_back(i);
  Json o = Json{{"positions", positions}, {"indices", indices}, {"uvs", uvs}};
  if (!v->name.empty()) o["name"] = v->name;
  return o;
}

}  // namespace furrow
