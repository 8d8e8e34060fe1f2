#include "game/flow/stuck_help.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/number_text.h"
#include "engine/physics/collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/registry.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/text.h"
#include "game/flow/game_manager.h"

namespace furrow {

namespace {
float Flat(const Vector3& a, const Vector3& b) {
  float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// A vehicle's footprint for the free-spot test: a tractor with room to spare.
constexpr Vector3 kSpotHalfSize{1.3f, 0.8f, 2.4f};
constexpr float kSpotHeight = 1.3f;  // above the road, clear of the ground itself

// Pose of a body (or a plain object) read and written together.
struct Pose {
  Vector3 position;
  Quaternion rotation;
};
Pose PoseOf(const Transform* t) { return {t->position(), t->rotation()}; }

void PlaceAtRest(GameObject* go, const Pose& p) {
  go->transform()->SetPositionAndRotation(p.position, p.rotation);
  if (Rigidbody* rb = go->GetComponent<Rigidbody>()) {
    rb->set_position(p.position);
    rb->set_rotation(p.rotation);
    rb->set_velocity({});
    rb->set_angularVelocity({});
  }
}

// The implements hitched behind `body`, and theirs behind them, each with the body it hangs on.
void CollectHitched(Rigidbody* body, std::vector<std::pair<Rigidbody*, Rigidbody*>>& out) {
  for (ConfigurableJoint* j : FindObjectsOfType<ConfigurableJoint>()) {
    if (j->connectedBody.Get() != body) continue;
    Rigidbody* rb = j->GetComponent<Rigidbody>();
    if (!rb || rb == body) continue;
    bool known = false;
    for (auto& e : out) known = known || e.first == rb;
    if (known) continue;
    out.push_back({rb, body});
    CollectHitched(rb, out);
  }
}
}  // namespace

std::vector<RoadPoint> FindRoadPoints(const std::string& tag, float spacing) {
  std::vector<RoadPoint> points;
  spacing = Mathf::IsFinite(spacing) ? std::max(spacing, 0.5f) : 4.0f;
  for (GameObject* road : GameObject::FindGameObjectsWithTag(tag)) {
    auto* mf = road->GetComponent<MeshFilter>();
    if (!mf || !mf->sharedMesh) continue;
    const Bounds b = mf->sharedMesh->bounds();
    const Transform* t = road->transform();
    // Down the longer side of the road's rectangle.
    const Vector3 scale = t->lossyScale();
    const bool alongZ = b.extents.z * std::fabs(scale.z) >= b.extents.x * std::fabs(scale.x);
    const Vector3 localAxis = alongZ ? Vector3{0, 0, b.extents.z} : Vector3{b.extents.x, 0, 0};
    const Vector3 top{b.center.x, b.center.y + b.extents.y, b.center.z};
    const Vector3 a = t->TransformPoint(top - localAxis), z = t->TransformPoint(top + localAxis);
    Vector3 along{z.x - a.x, 0, z.z - a.z};
    const float length = along.Magnitude();
    if (!(length > 1e-3f) || !a.IsFinite() || !z.IsFinite()) continue;
    along = along / length;
    const int n = std::max(1, static_cast<int>(std::ceil(length / spacing - 1e-3f)));
    for (int i = 0; i <= n; ++i) points.push_back({Vector3::Lerp(a, z, static_cast<float>(i) / n), along});
  }
  return points;
}

int ChooseResetPoint(const std::vector<RoadPoint>& points, const Vector3& from, const Vector3* target,
                     const std::function<bool(const RoadPoint&)>& isFree) {
  if (points.empty()) return -1;
  std::vector<int> order(points.size());
  for (size_t i = 0; i < points.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int l, int r) {
    return Flat(points[l].position, from) < Flat(points[r].position, from);
  });
  const int nearest = order.front();
  // No point may be nearer the target than the nearest one is (a small tolerance for ties).
  const float floor = target ? Flat(points[nearest].position, *target) - 1e-3f : -Mathf::Infinity;
  for (int i : order) {
    if (target && Flat(points[i].position, *target) < floor) continue;
    if (!isFree || isFree(points[i])) return i;
  }
  return nearest;
}

bool StuckHelp::ResetVehicle(GameObject* vehicle, const Vector3* target) {
  if (!vehicle) return false;
  Rigidbody* body = vehicle->GetComponent<Rigidbody>();
  std::vector<std::pair<Rigidbody*, Rigidbody*>> hitched;
  if (body) CollectHitched(body, hitched);
  auto ours = [&](const Collider* c) {
    const Rigidbody* rb = c->attachedRigidbody();
    if (!rb) return false;
    if (rb == body) return true;
    for (auto& h : hitched)
      if (h.first == rb) return true;
    // The loose pieces a hitched carrier holds are its children.
    for (auto& h : hitched)
      if (rb->transform()->IsChildOf(h.first->transform())) return true;
    return false;
  };
  auto isFree = [&](const RoadPoint& p) {
    const Quaternion turn = Quaternion::LookRotation(p.along);
    for (Collider* c : Physics::OverlapBox(p.position + Vector3{0, kSpotHeight, 0}, kSpotHalfSize, turn,
                                           Physics::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore))
      if (c && !ours(c)) return false;
    return true;
  };

  const Vector3 from = vehicle->transform()->position();
  const std::vector<RoadPoint> points = FindRoadPoints(roadTag);
  const int chosen = ChooseResetPoint(points, from.IsFinite() ? from : Vector3{}, target, isFree);
  if (chosen < 0) return false;
  const RoadPoint& p = points[static_cast<size_t>(chosen)];

  // Along the road, the way that faces the target (or the way the vehicle faced).
  Vector3 facing = vehicle->transform()->forward();
  if (target) facing = *target - p.position;
  Vector3 along = p.along;
  if (along.x * facing.x + along.z * facing.z < 0) along = -along;
  const Pose place{p.position + Vector3{0, liftAboveGround, 0}, Quaternion::LookRotation(along)};

  // The old poses first: each implement keeps its hitch point on the body it hangs on.
  const Pose vehicleWas = PoseOf(vehicle->transform());
  std::vector<Pose> was;
  for (auto& h : hitched) was.push_back(PoseOf(h.first->transform()));
  std::vector<Pose> now(hitched.size());
  auto newPoseOf = [&](Rigidbody* rb) -> Pose {
    if (rb == body) return place;
    for (size_t i = 0; i < hitched.size(); ++i)
      if (hitched[i].first == rb) return now[i];
    return place;
  };
  auto oldPoseOf = [&](Rigidbody* rb) -> Pose {
    if (rb == body) return vehicleWas;
    for (size_t i = 0; i < hitched.size(); ++i)
      if (hitched[i].first == rb) return was[i];
    return vehicleWas;
  };
  for (size_t i = 0; i < hitched.size(); ++i) {
    const Pose parentWas = oldPoseOf(hitched[i].second), parentNow = newPoseOf(hitched[i].second);
    const Vector3 hitch = parentWas.rotation.Inverse() * (was[i].position - parentWas.position);
    // Straight behind: the implement takes the heading of what pulls it.
    now[i] = {parentNow.position + parentNow.rotation * hitch, parentNow.rotation};
  }

  // Loose pieces riding on an implement move with it, where they lay on it; their old poses
  // are read before anything moves (a piece may be a child of what it rides on).
  struct Piece {
    GameObject* object;
    size_t on;
    Pose was;
  };
  std::vector<Piece> pieces;
  for (size_t i = 0; i < hitched.size(); ++i)
    for (Rigidbody* piece : hitched[i].first->gameObject()->GetComponentsInChildren<Rigidbody>(true)) {
      if (piece->isKinematic()) continue;
      bool isImplement = false;
      for (auto& h : hitched) isImplement = isImplement || h.first == piece;
      if (!isImplement) pieces.push_back({piece->gameObject(), i, PoseOf(piece->transform())});
    }

  PlaceAtRest(vehicle, place);
  for (size_t i = 0; i < hitched.size(); ++i) PlaceAtRest(hitched[i].first->gameObject(), now[i]);
  for (const Piece& p : pieces) {
    const Pose& from = was[p.on];
    const Pose& to = now[p.on];
    const Quaternion turn = to.rotation * from.rotation.Inverse();
    PlaceAtRest(p.object, {to.position + turn * (p.was.position - from.position), (turn * p.was.rotation).Normalized()});
  }
  return true;
}

void StuckHelp::Show(bool on) {
  m_showing = on;
  if (Text* t = costText.Get(); t && on) t->text = "back to the road  -" + FormatFixed(timeCost, 0) + " s";
  if (GameObject* b = resetButton.Get()) b->SetActive(on);
}

void StuckHelp::FixedUpdate() {
  GameManager* gm = GameManager::instance.Get();
  GameObject* vehicle = gm ? gm->PlayerObject() : nullptr;
  IVehicleInput* input = gm ? gm->activePlayer() : nullptr;
  // A notice on screen holds the watch: the player is reading, and the notice covers the HUD.
  const GameObject* notice = gm ? gm->Notificationpanel.Get() : nullptr;
  const bool playing = gm && gm->isGamePlay && gm->countdownStarted() && !gm->isLevelComplete && !gm->isLevelFailed &&
                       !(notice && notice->activeInHierarchy());
  if (!playing || !vehicle || !input) {
    if (m_showing) Show(false);
    return;
  }
  const Vector3 at = vehicle->transform()->position();
  if (vehicle != m_watched.Get() || !at.IsFinite()) {
    m_watched = Ref<GameObject>(vehicle);
    m_anchor = at;
    m_held = 0;
    if (m_showing) Show(false);
    return;
  }
  const float moved = Flat(at, m_anchor);
  if (m_showing) {
    if (moved > freeDistance) {  // it came free by itself
      Show(false);
      m_anchor = at;
      m_held = 0;
    }
    return;
  }
  if (moved > stuckDistance) {
    m_anchor = at;
    m_held = 0;
    return;
  }
  // An empty tank has its own button, and the autopilot is not the player.
  if (std::fabs(input->throttleInput()) > 0.1f && !input->isFuelEnded() && !input->IsAIActive())
    m_held += Time::fixedDeltaTime();
  if (m_held >= stuckSeconds) Show(true);
}

void StuckHelp::OnClickReset() {
  GameManager* gm = GameManager::instance.Get();
  GameObject* vehicle = gm ? gm->PlayerObject() : nullptr;
  if (!vehicle || !m_showing) return;
  Vector3 target;
  const bool hasTarget = gm->finishPoint && gm->incr > 0;
  if (hasTarget) target = gm->finishPoint->transform()->position();
  if (ResetVehicle(vehicle, hasTarget ? &target : nullptr)) gm->TakeTime(timeCost);
  Show(false);
  m_anchor = vehicle->transform()->position();
  m_held = 0;
}

void RegisterStuckHelpTypes() {
  Reflect::Component<StuckHelp>("StuckHelp", [](auto& f) {
    f.Field("resetButton", &StuckHelp::resetButton);
    f.Field("costText", &StuckHelp::costText);
    f.Field("stuckSeconds", &StuckHelp::stuckSeconds).Range(0.5, 600);
    f.Field("stuckDistance", &StuckHelp::stuckDistance).Range(0, 100);
    f.Field("freeDistance", &StuckHelp::freeDistance).Range(0, 100);
    f.Field("timeCost", &StuckHelp::timeCost).Range(0, 600);
    f.Field("liftAboveGround", &StuckHelp::liftAboveGround).Range(0, 10);
    f.Field("roadTag", &StuckHelp::roadTag);
    f.Method("OnClickReset", &StuckHelp::OnClickReset);
  });
}

}  // namespace furrow
