/*
 * Runs a towed body from the pedals and speed of whatever vehicle is attached. TraillerStart
 * caches the rigid body and splits the wheel colliders into a left and a right list, which
 * AntiRollBars then pairs by index, so it must run before the physics step. TraillerFixedUpdate
 * applies the bars, then sets each wheel's torques, which the wheel colliders turn into spin in
 * their own step. Apart from that, the Adjust methods fit colliders to their wheel models.
 */
#include "game/vehicles/vx_trailler.h"

#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/registry.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/vehicles/vx_wheel_collider.h"

namespace furrow {

// Passing null, or an input that is not a Component, leaves the reference empty, which the physics
// step treats as not being towed.
void vx_Trailler::set_Attacher(IVehicleInput* v) { m_attacherComponent = Ref<Component>(dynamic_cast<Component*>(v)); }

IVehicleInput* vx_Trailler::Attacher() const { return dynamic_cast<IVehicleInput*>(m_attacherComponent.Get()); }

void vx_Trailler::TraillerStart() {
  m_transform = Ref<Transform>(transform());
  m_rigidBody = Ref<Rigidbody>(GetComponent<Rigidbody>());
  // Clearing first lets this run again without duplicates. The order of wheels matters: the first
  // left wheel shares a bar with the first right one, so both sides must be listed in the same
  // order along the body. A local x of 0 counts as right.
  leftWheelColliders.clear();
  rightWheelColliders.clear();
  for (const Wheel& w : wheels) {
    vx_WheelCollider* wc = w.wheelCollider.Get();
    if (!wc) continue;
    if (wc->transform()->localPosition().x < 0) leftWheelColliders.push_back(wc);
    else rightWheelColliders.push_back(wc);
  }
}

void vx_Trailler::TraillerFixedUpdate() {
  Rigidbody* rb = m_rigidBody.Get();
  IVehicleInput* towing = Attacher();
  if (!towing) {
    // With nothing towing it, the body has its linear velocity zeroed each step, and the wheels
    // and bars are not touched.
    if (rb) rb->set_velocity(Vector3());
    return;
  }
  if (rb)
    if (Transform* com = COM.Get()) rb->set_centerOfMass(com->localPosition());
  AntiRollBars();
  for (const Wheel& w : wheels) {
    vx_WheelCollider* wc = w.wheelCollider.Get();
    if (!wc) continue;
    if (Transform* model = w.wheelTransform.Get()) {
      // Local poses are copied as they are, so the model lines up only if its parent has the same
      // pose as the collider's parent.
      model->set_localPosition(wc->transform()->localPosition());
      model->set_localRotation(wc->transform()->localRotation());
    }
    // Torque grows with the towing speed: half throttle at a speed of 2 gives 800 * 0.5 * 2 = 800,
    // and at a standstill it is 0.
    wc->set_MotorTorque(maxMoterTorque * towing->throttleInput() * std::fabs(towing->speed()));
    // Braking is all or nothing, and also holds the wheels while the towing vehicle stands. It
    // must follow the torque set above, which it overrides; zeroing the spin stops the wheel at
    // once.
    if (towing->brakeInput() >= 0.1f || std::fabs(towing->speed()) < 0.2f) {
      wc->set_BrakeTorque(maxBrakeTorque);
      wc->set_MotorTorque(0);
      wc->set_RPM(0);
    } else {
      wc->set_BrakeTorque(0);
    }
    if (rb) {
      Vector3 v = rb->velocity();
      // The whole vector is scaled, falling speed included: (3, 0, 4) has length 5 and at a limit
      // of 4 becomes (2.4, 0, 3.2).
      if (v.Magnitude() > Speed) rb->set_velocity(v.Normalized() * Speed);
    }
  }
}

namespace {
// How far the wheel hangs out of its travel: 0 fully compressed, 1 fully extended. The hit is
// measured from the suspension mount (steered, not spun): measured from the spinning wheel
// the height of the ground would swing with the wheel's turn.
float Travel(vx_WheelCollider* wc) {
  WheelGroundHit hit;
  if (!wc->GetGroundHit(hit)) return 1.0f;
  Vector3 local = wc->m_dummyWheel()->InverseTransformPoint(hit.Point);
  // With radius 0.5 and suspension distance 0.3, a hit 0.65 below the mount gives (0.65 - 0.5) /
  // 0.3 = 0.5.
  return (-local.y - wc->WheelRadius()) / wc->SuspensionDistance();
}
}  // namespace

void vx_Trailler::AntiRollBars() {
  Rigidbody* rb = m_rigidBody.Get();
  for (size_t i = 0; i < leftWheelColliders.size() && i < rightWheelColliders.size(); ++i) {
    vx_WheelCollider* left = leftWheelColliders[i];
    vx_WheelCollider* right = rightWheelColliders[i];
    float tL = Travel(left);
    float tR = Travel(right);
    // With travel 0.2 on the left and 0.6 on the right, A is -0.4 * 50000 = -20000: the compressed
    // left side is pushed up and the right side down. A wheel off the ground counts as 1 and gets
    // no push itself, but its partner still does.
    float A = (tL - tR) * antiRoll;
    if (!rb) continue;
    // Along the suspension mount's up axis: the wheel's own object spins with the wheel, and
    // pushing along its up axis would turn the bar's push sideways and then against the roll.
    if (left->IsGrounded()) rb->AddForceAtPosition(left->m_dummyWheel()->up() * -A, left->transform()->position());
    if (right->IsGrounded()) rb->AddForceAtPosition(right->m_dummyWheel()->up() * A, right->transform()->position());
  }
}

float vx_Trailler::GetWheelForceDistance(vx_WheelCollider* col) const {
  Rigidbody* rb = m_rigidBody.Get();
  float comHeight = rb ? rb->centerOfMass().y : 0.0f;
  float wheelHeight = transform()->InverseTransformPoint(col->transform()->position()).y;
  return col->WheelRadius() + (comHeight - wheelHeight) +
         (1 - col->SuspensionSpring().TargetPosition()) * col->SuspensionDistance();
}

void vx_Trailler::AdjustWheelColliders() {
  for (const Wheel& w : wheels)
    if (vx_WheelCollider* wc = w.wheelCollider.Get()) AdjustColliderToWheelMesh(wc, w.wheelTransform.Get());
}

void vx_Trailler::AdjustColliderToWheelMesh(vx_WheelCollider* wheelCollider, Transform* wheelTransform) {
  if (!wheelTransform) {
    Log::Error(wheelCollider->gameObject()->name + ": A Wheel transform is required");
    return;
  }
  Transform* t = wheelCollider->transform();
  // The collider goes half the suspension distance above the model, 0.15 for a distance of 0.3.
  // This happens before the mesh checks, so a wheel without meshes is still placed and only keeps
  // its old radius.
  t->set_position(wheelTransform->position() + wheelTransform->up() * (wheelCollider->SuspensionDistance() * 0.5f));
  t->set_rotation(wheelTransform->rotation());
  // The mount follows the collider to its new place.
  wheelCollider->set_Center(wheelCollider->Center());
  std::vector<MeshFilter*> filters = wheelTransform->gameObject()->GetComponentsInChildren<MeshFilter>(true);
  if (filters.empty()) {
    Log::Warning(wheelTransform->gameObject()->name +
                 ": Couldn't calculate radius. There are no meshes in the Wheel transform or its children");
    return;
  }
  // The boxes are merged in each mesh's own scaled space, without the child's offset or rotation,
  // so the result fits meshes that share the wheel's centre and axes.
  Bounds box = GetScaledBounds(filters[0]);
  for (size_t i = 1; i < filters.size(); ++i) {
    Bounds b = GetScaledBounds(filters[i]);
    box.Encapsulate(b.Min());
    box.Encapsulate(b.Max());
  }
  if (std::fabs(box.extents.y - box.extents.z) > 0.01f)
    Log::Warning(wheelTransform->gameObject()->name +
                 ": The Wheel mesh might not be a correct wheel. The calculated radius is different along forward and "
                 "vertical axis.");
  wheelCollider->set_WheelRadius(box.extents.y);
}

Bounds vx_Trailler::GetScaledBounds(MeshFilter* filter) {
  Bounds out;
  if (!filter || !filter->sharedMesh) return out;
  const Bounds& b = filter->sharedMesh->bounds();
  Vector3 s = filter->transform()->lossyScale();
  Vector3 mx = b.Max(), mn = b.Min();
  mx = Vector3(mx.x * s.x, mx.y * s.y, mx.z * s.z);
  mn = Vector3(mn.x * s.x, mn.y * s.y, mn.z * s.z);
  out.center = (mx + mn) * 0.5f;
  // A negative scale swaps the corners, hence the absolute values: -1 to 3 scaled by -0.5 runs
  // from 0.5 to -1.5, with centre -0.5 and extent 1.
  out.extents = Vector3(std::fabs(mx.x - mn.x), std::fabs(mx.y - mn.y), std::fabs(mx.z - mn.z)) * 0.5f;
  return out;
}

void WheelFitter::Awake() {
  for (auto* body : gameObject()->GetComponents<vx_Trailler>()) body->AdjustWheelColliders();
}

void RegisterTraillerTypes() {
  Reflect::Record<vx_Trailler::Wheel>("vx_Trailler.Wheel", [](auto& f) {
    f.Field("wheelCollider", &vx_Trailler::Wheel::wheelCollider);
    f.Field("wheelTransform", &vx_Trailler::Wheel::wheelTransform);
    f.Field("caliperTransform", &vx_Trailler::Wheel::caliperTransform);
  });
  Reflect::Component<vx_Trailler>("vx_Trailler", [](auto& f) {
    f.Field("wheels", &vx_Trailler::wheels);
    f.Field("COM", &vx_Trailler::COM);
    f.Field("Speed", &vx_Trailler::Speed);
    f.Field("antiRoll", &vx_Trailler::antiRoll);
    f.Field("maxMoterTorque", &vx_Trailler::maxMoterTorque);
    f.Field("maxBrakeTorque", &vx_Trailler::maxBrakeTorque);
  });
  Reflect::Component<WheelFitter>("WheelFitter", [](auto&) {});
}

}  // namespace furrow
