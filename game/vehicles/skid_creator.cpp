#include "game/vehicles/skid_creator.h"

#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/reflect/registry.h"
#include "engine/render/skid_marks.h"

namespace furrow {

WheelCollider* SkidCreator::wheelCollider() {
  if (!_wheelCollider) _wheelCollider = Ref<WheelCollider>(GetComponent<WheelCollider>());
  return _wheelCollider.Get();
}

void SkidCreator::set_wheelCollider(WheelCollider* w) { _wheelCollider = Ref<WheelCollider>(w); }

void SkidCreator::FixedUpdate() {
  if (!isCreate) return;
  delay += 1;
  if (delay < kStepsPerMark) return;
  delay = 0;
  // The vehicle's own body never counts as ground (the ray may start inside it).
  const Rigidbody* own = gameObject()->GetComponentInParent<Rigidbody>();
  for (const RaycastHit& hit : Physics::RaycastAll(transform()->position(), Vector3::down(), kRayLength)) {
    if (own && hit.rigidbody.Get() == own) continue;
    const Collider* c = hit.collider.Get();
    SkidMarks* marks = skit.Get();
    if (!c || c->gameObject()->name != kFieldGround || !marks) {
      lastSkidmark = -1;  // off the field the track breaks, so no strip is drawn across a road
      return;
    }
    // A jump (the vehicle set back on the road, a long step) starts a new strip too.
    const SkidMarks::Segment* last = marks->GetSegment(lastSkidmark);
    if (last && Vector3::Distance(last->position, hit.point) > kMaxJoin) lastSkidmark = -1;
    lastSkidmark = marks->AddSkidMark(hit.point, hit.normal, 1.0f, lastSkidmark);
    return;
  }
  lastSkidmark = -1;  // no ground under the wheel: in the air
}

void RegisterSkidCreatorTypes() {
  Reflect::Component<SkidCreator>("SkidCreator", [](auto& f) {
    f.Field("_wheelCollider", &SkidCreator::_wheelCollider);
    f.Field("wheelSlipAmountSideways", &SkidCreator::wheelSlipAmountSideways);
    f.Field("wheelSlipAmountForward", &SkidCreator::wheelSlipAmountForward);
    f.Field("skit", &SkidCreator::skit);
    f.Field("lastSkidmark", &SkidCreator::lastSkidmark);
    f.Field("delay", &SkidCreator::delay);
    f.Field("isCreate", &SkidCreator::isCreate);
  });
}

}  // namespace furrow
