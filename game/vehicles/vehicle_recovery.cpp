/*
 * Runs two checks each physics step on a body that is not kinematic; both lead to PlaceAtRest, the
 * one place that moves the vehicle. The fall check comes first and ends the step. Otherwise the
 * tilt check feeds m_onSide, and once that count is long enough SetUpright runs. Both moves read
 * Heading before the pose changes, and GroundHeight supplies the height when no road does.
 */
#include "game/vehicles/vehicle_recovery.h"

#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/registry.h"
#include "engine/render/mesh_renderer.h"

namespace furrow {

void VehicleRecovery::FixedUpdate() {
  Rigidbody* rb = GetComponent<Rigidbody>();
  if (!rb || rb->isKinematic()) return;
  Transform* t = transform();
  // The finite test must stand beside the height test: a NaN height is not less than fallenBelow,
  // so the comparison alone would let it through.
  if (!t->position().IsFinite() || t->position().y < fallenBelow) {
    PutOnNearestRoad();
    return;
  }
  float tilt = Vector3::Angle(t->up(), Vector3::up());
  // Time on its side counts while it is nearly still (a tumble at speed is not lying there);
  // only coming back upright starts the count again.
  if (tilt < sideTiltDegrees) m_onSide = 0;
  else if (rb->velocity().Magnitude() < stillSpeed) m_onSide += Time::fixedDeltaTime();
  if (m_onSide >= rightAfterSeconds) SetUpright();
}

float VehicleRecovery::Heading() const {
  // The heading of the forward axis seen from above; a vehicle standing on its nose or tail
  // takes it from its up axis instead.
  Transform* t = transform();
  Vector3 f = t->forward();
  // Within about 6 degrees of vertical the forward axis gives no steady heading. Nose up, forward
  // is (0, 1, 0) and up is (0, 0, -1); negated, that is (0, 0, 1), a heading of 0.
  if (f.x * f.x + f.z * f.z < 0.01f) f = t->up() * (f.y > 0 ? -1.0f : 1.0f);
  return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
}

bool VehicleRecovery::GroundHeight(const Vector3& at, float& y) const {
  Rigidbody* own = GetComponent<Rigidbody>();
  // The ray runs from 50 above the point to 150 below it, so a point somewhat under the surface
  // still finds it. y is written only on success.
  for (const RaycastHit& h : Physics::RaycastAll({at.x, at.y + 50.0f, at.z}, Vector3::down(), 200.0f)) {
    if (own && h.rigidbody.Get() == own) continue;
    y = h.point.y;
    return true;
  }
  return false;
}

void VehicleRecovery::SetUpright() {
  Vector3 at = transform()->position();
  float ground = 0;
  if (!GroundHeight(at, ground)) ground = 0;
  PlaceAtRest({at.x, ground + liftAboveGround, at.z}, Heading());
}

void VehicleRecovery::PutOnNearestRoad() {
  Vector3 at = transform()->position();
  if (!at.IsFinite()) at = {};
  bool found = false;
  Vector3 best;
  float bestDistance = Mathf::Infinity;
  for (GameObject* road : GameObject::FindGameObjectsWithTag(roadTag)) {
    auto* r = road->GetComponent<MeshRenderer>();
    if (!r) continue;
    Bounds b = r->bounds();
    // Limiting each edge by the centre keeps the clamp range in order on a narrow road: for x from
    // 0 to 2 the limits would be 1.5 and 0.5, but both become 1, the middle.
    Vector3 lo = b.Min(), hi = b.Max();
    // The nearest point of the road's area, a little in from its edges.
    Vector3 p{Mathf::Clamp(at.x, Mathf::Min(lo.x + 1.5f, b.center.x), Mathf::Max(hi.x - 1.5f, b.center.x)), hi.y,
              Mathf::Clamp(at.z, Mathf::Min(lo.z + 1.5f, b.center.z), Mathf::Max(hi.z - 1.5f, b.center.z))};
    float d = Vector3::Distance({at.x, 0, at.z}, {p.x, 0, p.z});
    if (d < bestDistance) {
      bestDistance = d;
      best = p;
      found = true;
    }
  }
  if (!found) {
    float ground = 0;
    best = {at.x, GroundHeight(at, ground) ? ground : 0.0f, at.z};
  }
  Log::Info("the vehicle fell out of the farm; it is back on the road");
  PlaceAtRest({best.x, best.y + liftAboveGround, best.z}, Heading());
}

void VehicleRecovery::PlaceAtRest(const Vector3& at, float yaw) {
  Quaternion upright = Quaternion::Euler(0, yaw, 0);
  transform()->SetPositionAndRotation(at, upright);
  if (Rigidbody* rb = GetComponent<Rigidbody>()) {
    // The body gets the same pose as the transform and loses its speed, so it does not carry the
    // fall or tumble on from the new place.
    rb->set_position(at);
    rb->set_rotation(upright);
    rb->set_velocity({});
    rb->set_angularVelocity({});
  }
  m_onSide = 0;
}

void RegisterVehicleRecoveryTypes() {
  Reflect::Component<VehicleRecovery>("VehicleRecovery", [](auto& f) {
    f.Field("sideTiltDegrees", &VehicleRecovery::sideTiltDegrees);
    f.Field("rightAfterSeconds", &VehicleRecovery::rightAfterSeconds);
    f.Field("stillSpeed", &VehicleRecovery::stillSpeed);
    f.Field("fallenBelow", &VehicleRecovery::fallenBelow);
    f.Field("liftAboveGround", &VehicleRecovery::liftAboveGround);
    f.Field("roadTag", &VehicleRecovery::roadTag);
  });
}

}  // namespace furrow
