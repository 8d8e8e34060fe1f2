#include "game/fieldwork/autopilot_offer.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/reflect/registry.h"
#include "game/fieldwork/fields_manager.h"
#include "game/fieldwork/implements.h"
#include "game/fieldwork/main_tile.h"
#include "game/world/autopilot.h"

namespace furrow {

namespace {
// The working implement on the vehicle: a mounted one among its children, or a jointed one
// hanging on its hook.
Component* WorkingImplement(GameObject* vehicle, IMachineActions* board) {
  for (FixedAttach* f : vehicle->GetComponentsInChildren<FixedAttach>())
    if (f->isAttached) return f;
  for (IJointAble* j : FindObjectsOfType<IJointAble>())
    if (j->isAttached && j->machineActions() == board) return j;
  return nullptr;
}

// Whether the implement would change this tile.
bool CanWork(Component* implement, const MainTile& tile) {
  if (dynamic_cast<vx_Seeder*>(implement)) return !tile.isSeeded;
  if (dynamic_cast<vx_SprayMachine*>(implement)) return !tile.isSpray;
  return !tile.isPlough;  // the cultivators
}

bool FieldHasWork(Transform* field, Component* implement) {
  auto* cf = field->gameObject()->GetComponent<CreateField>();
  if (!cf) return false;
  for (auto& tile : cf->allTiles)
    if (GameObject* go = tile.Get())
      if (auto* mt = go->GetComponent<MainTile>(); mt && CanWork(implement, *mt)) return true;
  return false;
}

// Its working width across the vehicle: the widest trigger on the implement's own object.
float WorkingWidth(Component* implement) {
  float w = 0;
  for (BoxCollider* b : implement->gameObject()->GetComponents<BoxCollider>())
    if (b->isTrigger()) w = std::max(w, b->size().x * std::fabs(implement->transform()->lossyScale().x));
  return w;
}

// How far behind the vehicle's centre the front of the implement's working trigger lies.
float TrailingDistance(Transform* vehicle, Component* implement) {
  float behind = 0;
  for (BoxCollider* b : implement->gameObject()->GetComponents<BoxCollider>())
    if (b->isTrigger()) {
      Vector3 front = implement->transform()->TransformPoint(b->center() + Vector3(0, 0, 0.5f * b->size().z));
      behind = std::max(behind, -vehicle->InverseTransformPoint(front).z);
    }
  return behind;
}

bool Inside(Transform* area, const Vector3& p) {
  auto c = FieldCorners(area->position(), area->lossyScale());
  return p.x >= c[0].x && p.x <= c[2].x && p.z >= c[0].z && p.z <= c[2].z;
}
}  // namespace

void AutopilotOffer::FixedUpdate() {
  // Whether the tractor stands in a field it can work changes slowly.
  if (++m_steps < 10) return;
  m_steps = 0;
  Check();
}

void AutopilotOffer::Withdraw() {
  if (!m_offered) return;
  m_offered = Ref<Transform>();
  vx_VehichleAI* ai = autopilot.Get();
  if (IMachineActions* a = ai ? ai->machine() : nullptr)
    a->AIDelegate() -= CommonDelgate::Fn::Bind(ai, &vx_VehichleAI::StartAI);
}

void AutopilotOffer::Check() {
  if (!autopilot) autopilot = Ref<vx_VehichleAI>(GetComponent<vx_VehichleAI>());
  vx_VehichleAI* ai = autopilot.Get();
  IMachineActions* board = ai ? ai->machine() : nullptr;
  if (!board) board = GetComponent<IMachineActions>();
  if (!ai || !board || ai->vehicleStats == AIStatus::AI) return;
  if (board->TaskCheckDelegate().empty()) {
    // Detaching the implement emptied the slot as well.
    m_offered = Ref<Transform>();
    return;
  }
  Component* implement = WorkingImplement(gameObject(), board);
  FieldsManager* fields = FindObjectOfType<FieldsManager>();
  Transform* found = nullptr;
  if (implement && fields)
    for (auto& ref : fields->ActiveFields) {
      Transform* field = ref.Get();
      Transform* area = FieldAreaOf(field);
      if (area && Inside(area, transform()->position()) && FieldHasWork(field, implement)) {
        found = field;
        break;
      }
    }
  if (!found) {
    Withdraw();
    return;
  }
  if (m_offered.Get() == found && !board->AIDelegate().empty()) return;
  ai->MeshTransfrom = Ref<Transform>(FieldAreaOf(found));
  // Rows one working width apart, long enough for the implement behind to cross each edge.
  ai->gap = std::max(1, static_cast<int>(std::floor(WorkingWidth(implement))));
  ai->rowOverrun = TrailingDistance(transform(), implement) + 1.0f;
  m_offered = Ref<Transform>(found);
  board->AIDelegate() = CommonDelgate::Fn::Bind(ai, &vx_VehichleAI::StartAI);
}

void RegisterAutopilotOfferTypes() {
  Reflect::Component<AutopilotOffer>("AutopilotOffer", [](auto& f) { f.Field("autopilot", &AutopilotOffer::autopilot); });
}

}  // namespace furrow
