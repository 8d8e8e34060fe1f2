/*
 * Connects collider components to the physics world and answers geometric questions about a single
 * collider. Enabling registers it with the current world, disabling or destroying takes it out,
 * and accepted shape changes go through ShapeChanged, which hands the collider's record to the
 * world. The bounds and closest point are computed from the transform at the moment of the call,
 * while Raycast flushes the world first and tests the shape held there. The Collision accessors
 * look up the objects behind a contact report.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/world_impl.h"

namespace furrow {

using namespace physics_detail;

namespace {

bool Finite(const Vector3& v) { return v.IsFinite(); }

// The collider's shape in the world as its object stands now (without asking the simulation).
WorldShape CurrentShape(const Collider& c, Aabb* exact) {
  Transform* t = c.transform();
  Vector3 s = t->lossyScale();
  // Centres take the signed scale, so a mirrored object mirrors them; sizes take its absolute
  // value, so they do not turn negative.
  Vector3 as{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
  Pose obj{t->position(), t->rotation()};
  float maxScale = std::max(as.x, std::max(as.y, as.z));
  switch (c.shapeKind()) {
    case ColliderShape::Box: {
      auto& b = static_cast<const BoxCollider&>(c);
      return WorldShape::MakeBox(obj * Offset(Vector3::Scale(b.center(), s)), Vector3::Scale(b.size(), as) * 0.5f);
    }
    case ColliderShape::Sphere: {
      auto& sp = static_cast<const SphereCollider&>(c);
      return WorldShape::MakeSphere(obj.Apply(Vector3::Scale(sp.center(), s)), sp.radius() * maxScale);
    }
    case ColliderShape::Capsule: {
      auto& cp = static_cast<const CapsuleCollider&>(c);
      int ax = std::clamp(cp.direction(), 0, 2);
      // The radius follows the larger scale of the two axes across the capsule, and half is the
      // distance from its centre to each cap's centre. At scale 1 and radius 0.5, height 2 gives
      // 0.5; height 0.5 gives -0.25, clamped to 0, which leaves a sphere.
      float radius = cp.radius() * std::max(as[(ax + 1) % 3], as[(ax + 2) % 3]);
      float half = std::max(0.0f, cp.height() * as[ax] * 0.5f - radius);
      Vector3 dir = ax == 0 ? Vector3::right() : (ax == 1 ? Vector3::up() : Vector3::forward());
      Vector3 centre = obj.Apply(Vector3::Scale(cp.center(), s));
      Vector3 d = obj.q * dir * half;
      return WorldShape::MakeCapsule(centre - d, centre + d, radius);
    }
    case ColliderShape::Mesh: {
      auto m = static_cast<const MeshCollider&>(c).sharedMesh();
      Aabb box{obj.p, obj.p};
      if (m && !m->positions.empty()) {
        // Starts inverted so that the first point sets both corners; without points the box keeps
        // zero size at the object's position.
        box = {{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
        for (const Vector3& p : m->positions) {
          Vector3 w = obj.Apply(Vector3::Scale(p, s));
          box.min = Vector3::Min(box.min, w);
          box.max = Vector3::Max(box.max, w);
        }
      }
      if (exact) *exact = box;
      return WorldShape::MakeBox({(box.min + box.max) * 0.5f, Quaternion::identity()}, (box.max - box.min) * 0.5f);
    }
    case ColliderShape::Wheel: {
      auto& w = static_cast<const WheelCollider&>(c);
      Vector3 pos;
      Quaternion rot;
      w.GetWorldPose(pos, rot);
      return WorldShape::MakeSphere(pos, w.radius() * maxScale);
    }
  }
  return {};
}

}  // namespace

Collider::~Collider() {
  if (m_rec)
    if (auto* w = CurrentImpl()) w->RemoveCollider(this);
}

void Collider::OnEnable() {
  if (auto* w = CurrentImpl()) w->AddCollider(this);
}

void Collider::OnDisable() {
  if (auto* w = CurrentImpl()) w->RemoveCollider(this);
}

void Collider::ShapeChanged() {
  if (m_rec)
    if (auto* w = CurrentImpl()) w->ColliderChanged(m_rec);
}

void Collider::set_isTrigger(bool trigger) {
  if (trigger == m_isTrigger) return;
  m_isTrigger = trigger;
  ShapeChanged();
}

void Collider::set_sharedMaterial(std::shared_ptr<PhysicMaterial> material) { m_material = std::move(material); }

Rigidbody* Collider::attachedRigidbody() const {
  // The record's body is used only once placed and with nothing queued. Otherwise the nearest
  // active body is searched from this object upward, passing over those that are disabled or being
  // destroyed.
  if (m_rec && m_rec->placed && !m_rec->queued) return m_rec->body ? m_rec->body->comp : nullptr;
  for (Transform* t = transform(); t; t = t->parent())
    if (auto* rb = t->gameObject()->GetComponent<Rigidbody>(); rb && rb->isActiveAndEnabled() && !rb->IsDestroying())
      return rb;
  return nullptr;
}

Bounds Collider::bounds() const {
  Aabb exact;
  WorldShape s = CurrentShape(*this, &exact);
  if (m_shape == ColliderShape::Mesh) return exact.ToBounds();
  return AabbOf(s).ToBounds();
}

Vector3 Collider::ClosestPoint(const Vector3& position) const {
  return ClosestPointOn(CurrentShape(*this, nullptr), position);
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
  hit = RaycastHit{};
  auto* w = CurrentImpl();
  Vector3 dir = ray.direction.Normalized();
  // A unit direction has squared length 1, so less than 0.5 means the ray had no usable direction.
  // The negated comparison also turns away a NaN distance.
  if (!w || !m_rec || dir.SqrMagnitude() < 0.5f || !(maxDistance > 0.0f)) return false;
  // Pending changes have to be applied before the record's shape, placement and body are read
  // below.
  w->Flush();
  ColliderRec* r = m_rec;
  if (!r->shape || !r->placed) return false;
  if (r->body && !r->body->rb) return false;
  Pose pose = r->body ? w->BodyShapePose(r) : w->StaticShapePose(r);
  SolidHit h;
  // The cap keeps the ray's length finite when the caller passes infinity.
  if (!w->RayShape(r, pose, ray.origin, dir, std::min(maxDistance, 1e5f), false, h)) return false;
  w->FillHit(h, hit);
  return true;
}

void BoxCollider::set_center(const Vector3& c) {
  if (!Finite(c)) {
    Log::Warning("box collider centre refused: not a finite vector");
    return;
  }
  m_center = c;
  ShapeChanged();
}

void BoxCollider::set_size(const Vector3& s) {
  // NaN is not less than 0, so the finite test has to catch it. Zero sizes pass, and a refused
  // size leaves the old one in place.
  if (!Finite(s) || s.x < 0 || s.y < 0 || s.z < 0) {
    Log::Warning("box collider size refused: it must be finite and not negative");
    return;
  }
  m_size = s;
  ShapeChanged();
}

void SphereCollider::set_center(const Vector3& c) {
  if (!Finite(c)) {
    Log::Warning("sphere collider centre refused: not a finite vector");
    return;
  }
  m_center = c;
  ShapeChanged();
}

void SphereCollider::set_radius(float r) {
  if (!std::isfinite(r) || r < 0) {
    Log::Warning("sphere collider radius refused: it must be finite and not negative");
    return;
  }
  m_radius = r;
  ShapeChanged();
}

void CapsuleCollider::set_center(const Vector3& c) {
  if (!Finite(c)) {
    Log::Warning("capsule collider centre refused: not a finite vector");
    return;
  }
  m_center = c;
  ShapeChanged();
}

void CapsuleCollider::set_radius(float r) {
  if (!std::isfinite(r) || r < 0) {
    Log::Warning("capsule collider radius refused: it must be finite and not negative");
    return;
  }
  m_radius = r;
  ShapeChanged();
}

// A height under twice the radius is accepted; at uniform scale CurrentShape then treats the
// capsule as a sphere.
void CapsuleCollider::set_height(float h) {
  if (!std::isfinite(h) || h < 0) {
    Log::Warning("capsule collider height refused: it must be finite and not negative");
    return;
  }
  m_height = h;
  ShapeChanged();
}

void CapsuleCollider::set_direction(int axis) {
  if (axis < 0 || axis > 2) {
    Log::Warning("capsule collider direction refused: 0 (X), 1 (Y) or 2 (Z)");
    return;
  }
  m_direction = axis;
  ShapeChanged();
}

void MeshCollider::set_sharedMesh(std::shared_ptr<const PhysicsMesh> mesh) {
  if (mesh) {
    std::string fault = mesh->Validate();
    if (!fault.empty()) {
      Log::Error("mesh collider on " + (gameObject() ? gameObject()->name : std::string("?")) + " refused mesh \"" +
                 mesh->name + "\": " + fault);
      // Unlike a refusal in the other setters, a faulty mesh also drops the previous one, leaving
      // the collider without a mesh.
      mesh.reset();
    }
  }
  m_mesh = std::move(mesh);
  ShapeChanged();
}

void MeshCollider::set_convex(bool c) {
  if (c == m_convex) return;
  m_convex = c;
  ShapeChanged();
}

GameObject* Collision::gameObject() const {
  Collider* c = collider.Get();
  return c ? c->gameObject() : nullptr;
}

Transform* Collision::transform() const {
  if (Rigidbody* b = rigidbody.Get()) return b->transform();
  Collider* c = collider.Get();
  return c ? c->transform() : nullptr;
}

// An index out of range gives a default contact, which is also what index 0 gives in
// OnCollisionExit, where the list is empty.
ContactPoint Collision::GetContact(int index) const {
  if (index < 0 || index >= contactCount()) return {};
  return contacts[static_cast<size_t>(index)];
}

}  // namespace furrow
