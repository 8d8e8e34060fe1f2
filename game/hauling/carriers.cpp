/*
 * Moves material on and off trailers and keeps what the player sees in step with the amount
 * carried. For the tipping trailer, contacts are counted per station collider, the first contact
 * starts the Filling routine, and that routine moves the current load's fraction between 0 and 1,
 * which shows pieces or scales a heap. Current picks the load from materialTypes and matIndex,
 * which SetMaterial checks and sets. The grain trolley has no such routine: its callers hand over
 * or take amounts, and the heap is redrawn after each change. Loose pieces report their own loss
 * when they hit something that is not part of hauling.
 */
#include "game/hauling/carriers.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/registry.h"

namespace furrow {

namespace {
// Compares before switching, so repeated calls from the fill steps do not set the same state
// again. An empty reference is passed over.
void ShowObject(const Ref<Transform>& t, bool shown) {
  if (Transform* tr = t.Get())
    if (tr->gameObject()->activeSelf() != shown) tr->gameObject()->SetActive(shown);
}
}  // namespace

// ---------------------------------------------------------------- loads

void vx_Kipper::CountMaterial::Initialize() {
  // The pieces are the parent's children in their order there, gathered anew so that a second call
  // does not list them twice.
  carryObjects.clear();
  if (Transform* p = parentTransfom.Get())
    for (Transform* c : p->Children()) carryObjects.emplace_back(c->gameObject());
  ShowObject(parentTransfom, true);
}

void vx_Kipper::CountMaterial::FullLoaded() {
  for (auto& o : carryObjects)
    if (GameObject* g = o.Get()) g->SetActive(true);
}

// Hides the pieces but leaves their parent active, because ShowPieces switches just the pieces and
// they could not appear under an inactive parent.
void vx_Kipper::CountMaterial::EmptyMat() {
  for (auto& o : carryObjects)
    if (GameObject* g = o.Get()) g->SetActive(false);
}

void vx_Kipper::CountMaterial::ShowPieces() {
  float n = static_cast<float>(carryObjects.size());
  for (size_t i = 0; i < carryObjects.size(); ++i)
    if (GameObject* g = carryObjects[i].Get()) {
      // Lost pieces keep their place in the list, so n does not shrink and the other pieces keep
      // their thresholds. With 10 pieces at value 0.25 the product is 2.5, and pieces 0, 1 and 2
      // show. At value 0 piece 0 still passes, so vx_Kipper::Remove hides the parent to clear it.
      bool shown = value * n >= static_cast<float>(i);
      if (g->activeSelf() != shown) g->SetActive(shown);
    }
}

bool vx_Kipper::CountMaterial::Add(float speed) {
  // MoveTowards stops at its target, so value cannot pass 1 however long the step is.
  value = Mathf::MoveTowards(value, 1.0f, Time::deltaTime() * speed);
  ShowPieces();
  return Mathf::Approximately(value, 1.0f);
}

bool vx_Kipper::CountMaterial::Remove(float speed) {
  value = Mathf::MoveTowards(value, 0.0f, Time::deltaTime() * speed);
  ShowPieces();
  return Mathf::Approximately(value, 0.0f);
}

void vx_Kipper::ScaleMaterial::Initialize() {
  // Takes x and z from the heap in the scene. The methods that fill and empty it change scale.y
  // alone, which doubles as the fill fraction.
  scale = GetMaterial();
  ShowObject(parentTransfom, true);
}

Vector3 vx_Kipper::ScaleMaterial::GetMaterial() const {
  Transform* p = parentTransfom.Get();
  return p ? p->localScale() : Vector3{0, 0, 0};
}

void vx_Kipper::ScaleMaterial::Apply() {
  if (Transform* p = parentTransfom.Get()) p->set_localScale(scale);
}

void vx_Kipper::ScaleMaterial::FullLoaded() {
  scale.y = 1;
  Apply();
}

// A heap of zero height is hidden as well; Add shows it again.
void vx_Kipper::ScaleMaterial::EmptyMat() {
  scale.y = 0;
  Apply();
  ShowObject(parentTransfom, false);
}

bool vx_Kipper::ScaleMaterial::Add(float speed) {
  scale.y = Mathf::MoveTowards(scale.y, 1.0f, Time::deltaTime() * speed);
  Apply();
  ShowObject(parentTransfom, true);
  return Mathf::Approximately(scale.y, 1.0f);
}

// Leaves the flat heap active; vx_Kipper::Remove hides it once this returns true.
bool vx_Kipper::ScaleMaterial::Remove(float speed) {
  scale.y = Mathf::MoveTowards(scale.y, 0.0f, Time::deltaTime() * speed);
  Apply();
  return Mathf::Approximately(scale.y, 0.0f);
}

// ---------------------------------------------------------------- tipping trailer

void vx_Kipper::JointStart() {
  IJointAble::JointStart();
  // The fraction moved per second, replacing any speed set in the scene: MaxStorage 1000 gives
  // 0.1, so a full load takes 10 seconds. A capacity of zero or less gives speed 0, and the load
  // stands still.
  speed = MaxStorage > 0 ? 100.0f / MaxStorage : 0.0f;
}

// Null when matIndex lies outside the list chosen by materialTypes, so callers test the result
// before indexing that list themselves. The pointer leads into a vector and must not be kept
// across a change to the list.
vx_Kipper::MaterialType* vx_Kipper::Current() {
  if (materialTypes == typesEnum::Count)
    return matIndex >= 0 && matIndex < static_cast<int>(countMaterials.size()) ? &countMaterials[static_cast<size_t>(matIndex)] : nullptr;
  return matIndex >= 0 && matIndex < static_cast<int>(scaleMaterials.size()) ? &scaleMaterials[static_cast<size_t>(matIndex)] : nullptr;
}

bool vx_Kipper::SetMaterial(typesEnum kind, int index, bool isLoadTrolly) {
  size_t n = kind == typesEnum::Count ? countMaterials.size() : scaleMaterials.size();
  // This check has to stay ahead of the assignments below; that keeps the earlier load selected
  // after a refusal.
  if (index < 0 || static_cast<size_t>(index) >= n) {
    Log::Error(gameObject()->name + ": the trailer has no " + (kind == typesEnum::Count ? "count" : "scale") + " load " +
               std::to_string(index));
    return false;
  }
  materialTypes = kind;
  matIndex = index;
  if (kind == typesEnum::Count) {
    auto& m = countMaterials[static_cast<size_t>(index)];
    // Initialize comes first, since FullLoaded switches on the pieces it has just gathered.
    m.Initialize();
    if (isLoadTrolly) m.FullLoaded();
  } else {
    auto& m = scaleMaterials[static_cast<size_t>(index)];
    // FullLoaded applies the whole scale, so x and z must have been read from the heap first.
    m.Initialize();
    if (isLoadTrolly) m.FullLoaded();
  }
  return true;
}

bool vx_Kipper::PrepareLoad(int kind, int index, bool full) {
  // Kind 1 means loose pieces; any other number is taken as a heap.
  typesEnum k = kind == 1 ? typesEnum::Count : typesEnum::Scale;
  if (!SetMaterial(k, index, full)) return false;
  // An empty trailer shows nothing of its load until a loading station fills it.
  if (!full) {
    if (k == typesEnum::Count) countMaterials[static_cast<size_t>(index)].EmptyMat();
    else scaleMaterials[static_cast<size_t>(index)].EmptyMat();
  }
  return true;
}

std::string vx_Kipper::GetMaterialName() const {
  // Current is not const because it hands out a writable entry; here the entry is just read.
  auto* self = const_cast<vx_Kipper*>(this);
  MaterialType* m = self->Current();
  return m ? m->name : std::string();
}

float vx_Kipper::Fill() const {
  auto* self = const_cast<vx_Kipper*>(this);
  if (!self->Current()) return 0;
  if (materialTypes == typesEnum::Count) return countMaterials[static_cast<size_t>(matIndex)].value;
  return scaleMaterials[static_cast<size_t>(matIndex)].scale.y;
}

void vx_Kipper::Add() {
  if (!Current()) return;
  if (materialTypes == typesEnum::Count) IsFull = countMaterials[static_cast<size_t>(matIndex)].Add(speed);
  else IsFull = scaleMaterials[static_cast<size_t>(matIndex)].Add(speed);
}

void vx_Kipper::Remove() {
  MaterialType* m = Current();
  if (!m) return;
  if (materialTypes == typesEnum::Count) IsEmpty = countMaterials[static_cast<size_t>(matIndex)].Remove(speed);
  else IsEmpty = scaleMaterials[static_cast<size_t>(matIndex)].Remove(speed);
  if (IsEmpty) ShowObject(m->parentTransfom, false);
}

// Runs until it is stopped, one pass per physics step. Each branch clears the opposite flag before
// moving material, so a full trailer can drop and an emptied one can load again. Where a loading
// and a dropping station overlap, both branches can run in the same pass.
Routine vx_Kipper::Filling() {
  for (;;) {
    if (isLoadStation && !IsFull) {
      IsEmpty = false;
      Add();
    }
    if (isDropStation && !IsEmpty) {
      IsFull = false;
      Remove();
    }
    co_await WaitForFixedUpdate();
  }
}

void vx_Kipper::UpdateCoCall() {
  // One routine at a time, whichever station started it.
  if (updateCorrotine) StopCoroutine(updateCorrotine);
  updateCorrotine = StartCoroutine(Filling());
}

void vx_Kipper::MaterialTriggerEvent() {
  if (CounterAction) CounterAction();
}

void vx_Kipper::TriggerEnter(Collider* col) {
  if (!col) return;
  GameObject* g = col->gameObject();
  if (g->CompareTag("DropStation")) {
    // The flag is set before the routine starts, because Filling tests it from its first pass.
    isDropStation = true;
    UpdateCoCall();
  }
  if (g->CompareTag("LoadStation")) {
    isLoadStation = true;
    UpdateCoCall();
  }
}

// Stops the one shared routine even when a station of the other kind still applies; OnTriggerExit
// starts it again for the stations that remain.
void vx_Kipper::TriggerExit(Collider* col) {
  if (!col) return;
  GameObject* g = col->gameObject();
  if (g->CompareTag("DropStation")) {
    isDropStation = false;
    StopCoroutine(updateCorrotine);
  }
  if (g->CompareTag("LoadStation")) {
    isLoadStation = false;
    StopCoroutine(updateCorrotine);
  }
}

// Counts contacts per station. Two trailer colliders entering the same station give a count of 2
// but one TriggerEnter; the first exit lowers it to 1 and changes nothing more, the second removes
// the entry and calls TriggerExit.
void vx_Kipper::OnTriggerEnter(Collider* other) {
  if (!other || !(other->gameObject()->CompareTag("DropStation") || other->gameObject()->CompareTag("LoadStation"))) return;
  for (auto& [c, n] : m_stations)
    if (c.Get() == other) {
      ++n;
      return;
    }
  m_stations.emplace_back(Ref<Collider>(other), 1);
  TriggerEnter(other);
}

void vx_Kipper::OnTriggerExit(Collider* other) {
  for (auto it = m_stations.begin(); it != m_stations.end(); ++it)
    if (it->first.Get() == other) {
      if (--it->second > 0) return;
      // The iterator is invalid from here on, so the function returns from inside the loop. The
      // entry has to go before the loop below, or the station just left would be entered again.
      m_stations.erase(it);
      TriggerExit(other);
      // Stations along a road can overlap: still inside another, the trailer goes on there.
      for (auto& station : m_stations)
        if (Collider* c = station.first.Get()) TriggerEnter(c);
      return;
    }
}

// ---------------------------------------------------------------- grain trolley

std::vector<Ref<GameObject>> Trolly::MaterialProperty::Get() const {
  std::vector<Ref<GameObject>> out;
  if (Transform* p = parentTransforom.Get())
    for (Transform* c : p->Children()) out.emplace_back(c->gameObject());
  return out;
}

// Does not run IJointAble::JointStart, unlike the tipping trailer. The heap is drawn at once so
// that grain set in the scene shows from the beginning.
void Trolly::JointStart() {
  Invoke([this] { ActiveCollider(); }, 2.0f);
  ChangingTrollyAmount();
}

// Held at zero because amount and capacity are set independently: 1200 in a trolley for 1000 gives
// no room, not -200.
float Trolly::GrainRoom() const { return std::max(0.0f, grainCapacity - grainAmount); }

float Trolly::GetTrollyAmountInDisplayValue() const {
  return grainCapacity > 0 ? Mathf::Clamp01(grainAmount / grainCapacity) : 0.0f;
}

// Takes what fits and returns it, so the caller can keep the rest: with 950 of 1000 aboard, an
// offer of 80 returns 50. NaN, infinite, zero and negative amounts, the Null product, and a
// product other than the one aboard return 0.
float Trolly::LoadGrain(ProductNames product, float amount) {
  if (!std::isfinite(amount) || amount <= 0 || product == ProductNames::Null) return 0;
  if (grainAmount > 0 && grainProduct != product) return 0;
  float taken = std::min(amount, GrainRoom());
  if (taken <= 0) return 0;
  grainAmount += taken;
  grainProduct = product;
  ChangingTrollyAmount();
  return taken;
}

float Trolly::UnloadGrain(float amount) {
  if (!std::isfinite(amount) || amount <= 0) return 0;
  float given = std::min(amount, grainAmount);
  grainAmount -= given;
  // Rounding can leave a tiny remainder that would keep the trolley tied to its product. Up to
  // 1e-4 counts as empty, so another product may be loaded.
  if (grainAmount <= 1e-4f) {
    grainAmount = 0;
    grainProduct = ProductNames::Null;
  }
  ChangingTrollyAmount();
  return given;
}

void Trolly::ChangingTrollyAmount() {
  if (trollyMaterials.empty()) return;
  Transform* heap = trollyMaterials[0].parentTransforom.Get();
  if (!heap) return;
  float fill = GetTrollyAmountInDisplayValue();
  Vector3 s = heap->localScale();
  // Keeps the height off zero, as a zero scale cannot be inverted; the empty heap is hidden
  // instead.
  s.y = std::max(fill, 0.001f);
  heap->set_localScale(s);
  heap->gameObject()->SetActive(fill > 0);
}

// The name test limits this to one kind of collider. The search then climbs from the collider's
// own object to the nearest one with a Trolly.
Trolly* Trolly::Of(Collider* col) {
  if (!col || col->gameObject()->name != "Trailler") return nullptr;
  for (Transform* t = col->transform(); t; t = t->parent())
    if (Trolly* tr = t->gameObject()->GetComponent<Trolly>()) return tr;
  return nullptr;
}

// ---------------------------------------------------------------- loose pieces

void MatTrigger::Start() {
  // Holds the piece still for two seconds before physics may move it.
  if (Rigidbody* rb = GetComponent<Rigidbody>()) rb->set_isKinematic(true);
  Invoke([this] { ActiveRigidBody(); }, 2.0f);
}

void MatTrigger::ActiveRigidBody() {
  if (Rigidbody* rb = GetComponent<Rigidbody>()) rb->set_isKinematic(false);
}

// Also runs when ShowPieces or EmptyMat hides an active piece.
void MatTrigger::OnDisable() {
  if (Rigidbody* rb = GetComponent<Rigidbody>()) rb->set_isKinematic(true);
}

void MatTrigger::OnCollisionEnter(const Collision& c) {
  if (isTriggered) return;
  GameObject* other = c.gameObject();
  if (!other) return;
  for (const char* tag : {"matCarrier", "material", "DropStation", "LoadStation"})
    if (other->CompareTag(tag)) return;
  // Set before the event is raised, so a piece is reported once however many things it hits before
  // it is destroyed.
  isTriggered = true;
  // Once detached, the piece no longer disappears when the load's parent is hidden. carryObjects
  // still refers to it, which is why the loops over the pieces test Get().
  transform()->SetParent(nullptr, true);
  lossEvent.Invoke();
  Object::Destroy(gameObject(), 5.0f);
}

// The enum numbers here must match those declared in typesEnum. Station contacts and the loss
// callback are running state and are not registered.
void RegisterCarrierTypes() {
  Reflect::Enum<vx_Kipper::typesEnum>("vx_Kipper.typesEnum", {{"Scale", 0}, {"Count", 1}});
  Reflect::Record<vx_Kipper::CountMaterial>("vx_Kipper.CountMaterial", [](auto& f) {
    f.Field("name", &vx_Kipper::CountMaterial::name);
    f.Field("parentTransfom", &vx_Kipper::CountMaterial::parentTransfom);
    f.Field("value", &vx_Kipper::CountMaterial::value);
    f.Field("carryObjects", &vx_Kipper::CountMaterial::carryObjects);
  });
  Reflect::Record<vx_Kipper::ScaleMaterial>("vx_Kipper.ScaleMaterial", [](auto& f) {
    f.Field("name", &vx_Kipper::ScaleMaterial::name);
    f.Field("parentTransfom", &vx_Kipper::ScaleMaterial::parentTransfom);
    f.Field("scale", &vx_Kipper::ScaleMaterial::scale);
  });
  Reflect::Component<vx_Kipper>("vx_Kipper", [](auto& f) {
    // The template keyword is needed because the type of f depends on the lambda's auto parameter.
    f.template Base<IJointAble>();
    f.Field("countMaterials", &vx_Kipper::countMaterials);
    f.Field("scaleMaterials", &vx_Kipper::scaleMaterials);
    f.Field("MaxStorage", &vx_Kipper::MaxStorage);
    f.Field("materialTypes", &vx_Kipper::materialTypes);
    f.Field("matIndex", &vx_Kipper::matIndex);
    f.Field("IsEmpty", &vx_Kipper::IsEmpty);
    f.Field("IsFull", &vx_Kipper::IsFull);
    f.Field("isLoadStation", &vx_Kipper::isLoadStation);
    f.Field("isDropStation", &vx_Kipper::isDropStation);
    f.Field("speed", &vx_Kipper::speed);
    f.Method("Add", &vx_Kipper::Add);
    f.Method("Remove", &vx_Kipper::Remove);
    f.Method("UpdateCoCall", &vx_Kipper::UpdateCoCall);
    f.Method("MaterialTriggerEvent", &vx_Kipper::MaterialTriggerEvent);
    f.Method("TriggerEnter", &vx_Kipper::TriggerEnter);
    f.Method("TriggerExit", &vx_Kipper::TriggerExit);
  });
  Reflect::Record<Trolly::MaterialProperty>("Trolly.MaterialProperty", [](auto& f) {
    f.Field("Name", &Trolly::MaterialProperty::Name);
    f.Field("parentTransforom", &Trolly::MaterialProperty::parentTransforom);
  });
  Reflect::Component<Trolly>("Trolly", [](auto& f) {
    f.template Base<IJointAble>();
    f.Field("trollyMaterials", &Trolly::trollyMaterials);
    f.Field("Materials", &Trolly::Materials);
    f.Field("grainCapacity", &Trolly::grainCapacity);
    f.Range(0, 1e6);
    f.Field("grainAmount", &Trolly::grainAmount);
    f.Range(0, 1e6);
    f.Field("grainProduct", &Trolly::grainProduct);
  });
  Reflect::Component<MatTrigger>("MatTrigger", [](auto& f) {
    f.Field("lossEvent", &MatTrigger::lossEvent);
    f.Field("isTriggered", &MatTrigger::isTriggered);
    f.Method("ActiveRigidBody", &MatTrigger::ActiveRigidBody);
  });
}

}  // namespace furrow
