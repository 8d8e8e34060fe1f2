/*
 * Moves the camera rig once a frame in the late update: it follows the target with damping,
 * circles it, or lets the player turn the view. The rig's own transform is the memory of the
 * damping, since each follow step starts from the yaw and height the last one left.
 * ChangeCameraView copies a vehicle's views into the rig and snaps to one of them; Start and
 * changeTarget go through it too. Positions from following and free look pass through
 * ClearOfObstacles first, those of the orbit and the snap do not.
 */
#include "game/world/vehicle_camera.h"

#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/reflect/registry.h"
#include "game/platform/audio_controller.h"
#include "game/vehicles/vehicle_controller.h"

namespace furrow {

namespace {
// The result has the target's own height, so callers set y afterwards. With the target at the
// origin and dist 10, yaw 0 gives z = -10 and yaw 180 gives z = 10.
Vector3 Behind(const Vector3& targetPos, float yaw, float dist) {
  return targetPos - Quaternion::Euler(0, yaw, 0) * Vector3::forward() * dist;
}
}  // namespace

void vx_VehicleCamera::Start() {
  tempheight = height;
  if (Transform* t = target.Get()) {
    if (t->GetComponent<CameraViews>()) ChangeCameraView();
    _Controller = Ref<VehicleController>(t->GetComponent<VehicleController>());
  }
}

void vx_VehicleCamera::changeTarget(Transform* Traget) {
  if (!Traget) return;
  target = Ref<Transform>(Traget);
  _viewCounter = 0;
  if (Traget->GetComponent<CameraViews>()) ChangeCameraView();
  _Controller = Ref<VehicleController>(Traget->GetComponent<VehicleController>());
}

void vx_VehicleCamera::ChangeCameraView() {
  Transform* t = target.Get();
  CameraViews* views = t ? t->GetComponent<CameraViews>() : nullptr;
  if (!views || views->CamViews.empty()) return;  // keeps the current view
  cam = views->CamViews;
  int next = _viewCounter + 1;
  // Wraps to 0 past the end, also when the new list is shorter. The initial -1 leads to view 0;
  // three views then go 1, 2, 0.
  _viewCounter = next >= 0 && next < static_cast<int>(cam.size()) ? next : 0;
  const CamConfig& view = cam[_viewCounter];
  distance = view.distance;
  height = view.height;
  rotationDamping = view.rotationDamping;
  heightDamping = view.heightDamping;
  if (GameObject* p = pivot.Get()) p->transform()->set_localEulerAngles(view.pivotRotation);
  // A NaN kept in m_viewYaw would spread into the yaw of the follow steps after it.
  const float turn = Mathf::IsFinite(view.yaw) ? view.yaw : 0.0f;

  // Snap to the new view without damping, keeping the rig's heading (turned by the view's yaw).
  Transform* rig = transform();
  // Takes out the old view's turn before adding the new one: a rig at 200 in a view turned by 180
  // goes to 20 in a view without a turn.
  float yaw = rig->eulerAngles().y + turn - m_viewYaw;
  m_viewYaw = turn;
  Vector3 pos = Behind(t->position(), yaw, distance);
  pos.y = t->position().y + height;
  rig->set_position(pos);
  rig->LookAt(t->position() + Vector3::up() * focusHeight, Vector3::up());

  if (view.isChild) rig->SetParent(t, true);
  else rig->SetParent(nullptr, true);

  AudioController::instance()->PlayOnButtonClick();
}

// Changes no transform's parent. It reads cam, the copy made at the last view change, and leaves
// the rates alone while no view has been chosen (_viewCounter is -1).
void vx_VehicleCamera::SetParent() {
  if (_viewCounter < 0 || _viewCounter >= static_cast<int>(cam.size())) return;
  rotationDamping = cam[_viewCounter].rotationDamping;
  heightDamping = cam[_viewCounter].heightDamping;
}

// Each press adds 1 and Update drains 1 a second. A second press after 0.4 s finds 0.6 and makes
// 1.6, which resets; after 0.6 s it makes 1.4, which does not.
void vx_VehicleCamera::ResetFreeLook() {
  tapGap += 1;
  if (tapGap >= 1.5f) {
    tempheight = height;
    tempRotation = 0;
  }
}

void vx_VehicleCamera::Update() {
  if (tapGap > 0) tapGap -= Time::deltaTime();
}

void vx_VehicleCamera::LateUpdate() {
  float dt = Time::deltaTime();
  // The orbit wins over free look, and no method of this class ends it once RotateCam has begun
  // it.
  if (isRotate) RotataAround(dt);
  else if (freeLook) FreeLookStep();
  else SmoothCamera(dt);
}

Vector3 vx_VehicleCamera::ClearOfObstacles(const Vector3& wanted) const {
  Transform* t = target.Get();
  if (!t) return wanted;
  Vector3 focus = t->position() + Vector3::up() * focusHeight;
  Vector3 d = wanted - focus;
  float length = d.Magnitude();
  // Written as a negation so that a NaN length also returns here, before the division.
  if (!(length > 0.01f)) return wanted;
  Vector3 dir = d / length;
  // The ray runs past the wanted place by the margin, so a wall just behind the camera counts too.
  // The first hit that is not skipped decides, which relies on the hits coming nearest first.
  for (const RaycastHit& hit : Physics::RaycastAll(focus, dir, length + obstacleMargin)) {
    // Only the fixed world (trees, buildings, walls) pulls the camera in: not the vehicle, nor
    // anything that moves, such as an implement hitched behind it.
    if (hit.rigidbody) continue;
    Transform* h = hit.transform();
    if (h && (h == t || h->IsChildOf(t))) continue;
    // With a margin of 0.4, a tree at 6 m puts the camera at 5.6 m from the focus; one at 0.7 m
    // gives the floor of 0.5 m instead of 0.3 m.
    float clear = Mathf::Max(hit.distance - obstacleMargin, 0.5f);
    return clear < length ? focus + dir * clear : wanted;
  }
  return wanted;
}

float vx_VehicleCamera::TargetSpeed() const {
  VehicleController* v = _Controller.Get();
  return v ? v->speed() : 0.0f;
}

void vx_VehicleCamera::SmoothCamera(float dt) {
  Transform* t = target.Get();
  if (!t) return;
  // Reverse view, with a dead band between -1 and 1 m/s.
  float v = TargetSpeed();
  // Compares exact values: a Rotation other than 0 or 180 set by a scene matches neither branch
  // and stays as it is.
  if (Rotation == 0 && v < -1.0f) Rotation = 180;
  else if (Rotation == 180 && v > 1.0f) Rotation = 0;

  Transform* rig = transform();
  float wantedYaw = t->eulerAngles().y + Rotation + m_viewYaw;
  float wantedHeight = t->position().y + height;
  // A rate of 3 with dt 0.02 closes 6% of the gap in a step; a rate of 0 keeps the rig's heading.
  // Yaw wraps at 360, hence LerpAngle here and plain Lerp for the height.
  float yaw = Mathf::LerpAngle(rig->eulerAngles().y, wantedYaw, rotationDamping * dt);
  float y = Mathf::Lerp(rig->position().y, wantedHeight, heightDamping * dt);
  Vector3 pos = Behind(t->position(), yaw, distance);
  pos.y = y;
  rig->set_position(ClearOfObstacles(pos));
  rig->LookAt(t->position() + Vector3::up() * focusHeight, Vector3::up());
}

void vx_VehicleCamera::RotataAround(float dt) {
  Transform* t = target.Get();
  if (!t) return;
  Transform* rig = transform();
  rig->LookAt(t);
  // A full circle takes 360 / 50 = 7.2 s.
  rig->RotateAround(t->position(), Vector3::up(), 50.0f * dt);
}

void vx_VehicleCamera::FreeLookStep() {
  Transform* t = target.Get();
  if (!t) return;
  tempRotation += 3.0f * Input::GetAxis("Horizontal1");
  // The inner Max keeps the range valid for a view higher than MaxHeight: with height 15 and
  // MaxHeight 12 both bounds are 15.
  tempheight = Mathf::Clamp(tempheight + Input::GetAxis("Vertical1"), height, Mathf::Max(height, MaxHeight));
  Transform* rig = transform();
  Vector3 pos = Behind(t->position(), t->eulerAngles().y + tempRotation, distance);
  pos.y = t->position().y + tempheight;
  rig->set_position(ClearOfObstacles(pos));
  rig->LookAt(t->position() + Vector3::up() * focusHeight, Vector3::up());
}

void RegisterVehicleCameraTypes() {
  Reflect::Record<CamConfig>("CamConfig", [](auto& f) {
    f.Field("distance", &CamConfig::distance);
    f.Field("height", &CamConfig::height);
    f.Field("rotationDamping", &CamConfig::rotationDamping);
    f.Field("heightDamping", &CamConfig::heightDamping);
    f.Field("pivotRotation", &CamConfig::pivotRotation);
    f.Field("isChild", &CamConfig::isChild);
    f.Field("yaw", &CamConfig::yaw);
  });
  Reflect::Component<CameraViews>("CameraViews", [](auto& f) { f.Field("CamViews", &CameraViews::CamViews); });
  Reflect::Component<vx_VehicleCamera>("vx_VehicleCamera", [](auto& f) {
    f.Field("target", &vx_VehicleCamera::target);
    f.Field("Rotation", &vx_VehicleCamera::Rotation);
    f.Field("pivot", &vx_VehicleCamera::pivot);
    f.Field("distance", &vx_VehicleCamera::distance);
    f.Field("height", &vx_VehicleCamera::height);
    f.Field("MaxHeight", &vx_VehicleCamera::MaxHeight);
    f.Field("rotationDamping", &vx_VehicleCamera::rotationDamping);
    f.Field("heightDamping", &vx_VehicleCamera::heightDamping);
    f.Field("freeLook", &vx_VehicleCamera::freeLook);
    f.Method("ChangeCameraView", &vx_VehicleCamera::ChangeCameraView);
    f.Method("RotateCam", &vx_VehicleCamera::RotateCam);
    f.Method("SetParent", &vx_VehicleCamera::SetParent);
    f.Method("ResetFreeLook", &vx_VehicleCamera::ResetFreeLook);
  });
}

}  // namespace furrow
