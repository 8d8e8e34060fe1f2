/*
 * Hitches implements to a vehicle and releases them. A collider tagged "Huk" reaches Receiver or
 * FixedReciver, which collects the attachment points from that collider upwards and calls Attach.
 * A jointed implement keeps its body and gains a ConfigurableJoint; a mounted one gives up its
 * body and becomes a child of the mount. Either way Attach fills the vehicle's action slots, one
 * of them with Detach, and Detach empties them again. Delayed calls finish the work, freeing or
 * parking the body and switching the hitch collider back on.
 */
#include "game/fieldwork/hitching.h"

#include "engine/audio/audio_components.h"
#include "engine/physics/collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/registry.h"
#include "game/flow/game_manager.h"

namespace furrow {

namespace {
void Play(const Ref<AudioSourceComponent>& s) {
  if (AudioSourceComponent* a = s.Get()) a->Play();
}

void SetEnabled(const Ref<Collider>& c, bool on) {
  if (Collider* col = c.Get()) col->set_enabled(on);
}

AttachmentPoint* Entry(const std::vector<Ref<AttachmentPoint>>& points, size_t i) {
  return i < points.size() ? points[i].Get() : nullptr;
}

// Tests by dynamic_cast, so T can be an interface that some component implements; the first match
// wins.
template <class T>
T* OnObject(AttachmentPoint* p) {
  if (!p) return nullptr;
  for (auto& c : p->gameObject()->Components())
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

void TellLevel(bool attached) {
  GameManager* gm = GameManager::instance.Get();
  if (!gm) return;
  gm->checkDetachingStatus();
  gm->checktaskStatus();
  if (attached) gm->OnAttachment();
}
}  // namespace

std::vector<Ref<AttachmentPoint>> AttachmentPoint::Collect(Collider* col) {
  std::vector<Ref<AttachmentPoint>> out;
  if (!col) return out;
  // Starting at the collider's own object puts the hook ahead of the vehicle's root, which the
  // fixed entries 0 and 1 rely on.
  for (Transform* t = col->transform(); t; t = t->parent())
    for (AttachmentPoint* p : t->gameObject()->GetComponents<AttachmentPoint>()) out.emplace_back(p);
  return out;
}

IVehicleInput* VehicleInputOf(AttachmentPoint* p) { return OnObject<IVehicleInput>(p); }
IMachineActions* MachineActionsOf(AttachmentPoint* p) { return OnObject<IMachineActions>(p); }

// ---------------------------------------------------------------- jointed implements

Rigidbody* IJointAble::Body() {
  if (!m_rigidBody) m_rigidBody = Ref<Rigidbody>(GetComponent<Rigidbody>());
  return m_rigidBody.Get();
}

void IJointAble::JointStart() {
  TraillerStart();
  Invoke([this] { ActiveCollider(); }, 3.0f);
}

// Makes an unhitched implement ready: its body is parked as kinematic and the hook collider goes
// on. If it was hitched before the delay ran out, the body is left alone, and Receiver turns
// further contacts away by isAttached.
void IJointAble::ActiveCollider() {
  if (!isAttached)
    if (Rigidbody* rb = Body()) rb->set_isKinematic(true);
  SetEnabled(_Hukcolider, true);
}

void IJointAble::Receiver(Collider* col) {
  if (!col || !col->gameObject()->CompareTag("Huk") || isAttached) return;
  SetEnabled(_Hukcolider, false);
  OthervehicleAttachmentPoint = AttachmentPoint::Collect(col);
  Attach();
}

void IJointAble::Attach() {
  AttachmentPoint* hook = Entry(OthervehicleAttachmentPoint, 0);
  AttachmentPoint* vehicle = Entry(OthervehicleAttachmentPoint, 1);
  if (!hook || !vehicle) return;  // a vehicle needs both points to hitch
  if (GameObject* s = Stand.Get()) s->SetActive(false);
  Transform* eye = attachmentPoint.Get();
  Transform* at = hook->attamentPoint.Get();
  if (eye && at) {
    // Moves the whole implement by the eye's offset from the hook. With the implement at z 10, its
    // eye at 12 and the hook at 11.5, p is 9.5, which brings the eye to 11.5.
    Vector3 p = transform()->position() - (eye->position() - at->position());
    if (Rigidbody* rb = Body()) rb->set_position(p);
    else transform()->set_position(p);
  }
  if (!_joint) _joint = Ref<ConfigurableJoint>(gameObject()->AddComponent<ConfigurableJoint>());
  isAttached = true;
  Play(AttachShound);
  ConfigurableJoint* j = _joint.Get();
  j->connectedBody = hook->connnetedBody;
  Body();
  j->xMotion = j->yMotion = j->zMotion = ConfigurableJointMotion::Locked;
  j->enableCollision = true;
  // Limits in degrees: 10 either way about Z, 90 about Y so the implement can swing in turns, and
  // -30 to 30 about X.
  j->angularZLimit = {10, 0, 0};
  j->angularYLimit = {90, 0, 0};
  j->lowAngularXLimit = {-30, 0, 0};
  j->highAngularXLimit = {30, 0, 0};
  j->angularXMotion = j->angularYMotion = j->angularZMotion = ConfigurableJointMotion::Limited;
  // The implement turns about its drawbar eye, so the eye stays on the hook in turns.
  if (eye) j->anchor = transform()->InverseTransformPoint(eye->position());
  isAttached = true;
  vehicle->isAttached = true;
  // ActiveCollider may have left the body kinematic; it is freed only half a second after the
  // joint is set up.
  Invoke([this] { ResetRig(); }, 0.5f);
  set_Attacher(VehicleInputOf(vehicle));
  IMachineActions* a = MachineActionsOf(vehicle);
  // Held as a Component and cast back by machineActions; it stays empty if the vehicle has no
  // action slots.
  actions = Ref<Component>(dynamic_cast<Component*>(a));
  if (a) {
    a->Deattaching() = Bind<void()>(this, &IJointAble::Detach);
    a->TaskCheckDelegate() = TaskDelgate;
    a->StorageAmountDelegate() = StorageAmountDelegate;
  }
  TellLevel(true);
}

void IJointAble::Detach() {
  if (ConfigurableJoint* j = _joint.Get()) Object::Destroy(j);
  _joint = Ref<ConfigurableJoint>();
  if (GameObject* s = Stand.Get()) s->SetActive(true);
  Play(AttachShound);
  isAttached = false;
  if (AttachmentPoint* vehicle = Entry(OthervehicleAttachmentPoint, 1)) vehicle->isAttached = false;
  // The hook collider stays off for two seconds, so the implement does not hitch again while the
  // hook is still beside it.
  Invoke([this] { ActiveCollider(); }, 2.0f);
  if (IMachineActions* a = machineActions()) {
    a->Deattaching().Clear();
    a->TaskCheckDelegate().Clear();
    // Attach does not fill this slot; AutopilotOffer does. It goes too, since the offer depended
    // on this implement.
    a->AIDelegate().Clear();
    a->StorageAmountDelegate().Clear();
  }
  isTask = false;
  set_Attacher(nullptr);
  if (Rigidbody* rb = Body()) rb->set_velocity(Vector3());
  TellLevel(false);
}

void IJointAble::ResetRig() {
  if (Rigidbody* rb = Body()) rb->set_isKinematic(false);
}

// Frees an implement that stalls under throttle. At a speed of 0.5 or less it queues one check for
// a second later; if boolinvoker still finds throttle and no speed, it sets stuck, and the next
// slow step pushes the body forward at 0.5. The pending flag stops every physics step from queuing
// its own check.
void IJointAble::JointFixedUpdate() {
  TraillerFixedUpdate();
  IVehicleInput* towing = Attacher();
  Rigidbody* rb = Body();
  if (!towing || !rb || towing->throttleInput() == 0 || rb->velocity().Magnitude() > 0.5f) return;
  if (!m_stallCheckPending) {
    m_stallCheckPending = true;
    Invoke([this] {
      m_stallCheckPending = false;
      boolinvoker();
    }, 1.0f);
  }
  if (stuck) {
    rb->set_velocity(transform()->forward() * 0.5f);
    stuck = false;
  }
}

void IJointAble::boolinvoker() {
  IVehicleInput* towing = Attacher();
  Rigidbody* rb = Body();
  if (towing && rb && towing->throttleInput() != 0 && rb->velocity().Magnitude() <= 0.5f) stuck = true;
}

float IJointAble::HitchGap() const {
  AttachmentPoint* hook = Entry(OthervehicleAttachmentPoint, 0);
  if (!isAttached || !hook || !hook->attamentPoint || !attachmentPoint) return 0.0f;
  return (attachmentPoint->position() - hook->attamentPoint->position()).Magnitude();
}

// ---------------------------------------------------------------- mounted implements

void FixedAttach::FixedReciver(Collider* col) {
  if (!col || !col->gameObject()->CompareTag("Huk")) return;
  SetEnabled(_collider, false);
  point = AttachmentPoint::Collect(col);
  Attach();
}

void FixedAttach::Attach() {
  AttachmentPoint* vehicle = Entry(point, 1);
  if (!vehicle || !vehicle->attamentPoint) return;  // a vehicle needs both points to hitch
  // The implement faces against the mount: a mount heading of 90 degrees gives 270, with pitch and
  // roll at zero.
  Transform* mount = vehicle->attamentPoint.Get();
  // Turned first, then moved: the eye ends on the mount whatever the implement's heading was.
  transform()->set_eulerAngles(Vector3(0, mount->eulerAngles().y + 180.0f, 0));
  if (Transform* eye = attachmentPoint.Get())
    transform()->set_position(transform()->position() - (eye->position() - mount->position()));
  transform()->SetParent(mount, true);
  // The body goes at the end of the frame; until then it rides along, kinematic.
  if (auto* rb = GetComponent<Rigidbody>()) {
    rb->set_isKinematic(true);
    Object::Destroy(rb);
  }
  isAttached = true;
  Play(AttachSound);
  IMachineActions* a = MachineActionsOf(vehicle);
  actions = Ref<Component>(dynamic_cast<Component*>(a));
  if (a) {
    a->Deattaching() = Bind<void()>(this, &FixedAttach::Detach);
    a->TaskCheckDelegate() = TaskDelegate;
    a->SeedChangerDelegate() = SeedChangerDelegate;
  }
  // Runs after the slots are filled, so an override can already use machineActions.
  Mounted();
  TellLevel(true);
}

void FixedAttach::Detach() {
  transform()->SetParent(nullptr, true);
  // Attach destroyed the earlier body, so a new one is needed for the implement to move on its own
  // until SetCollider freezes it.
  auto* rb = gameObject()->AddComponent<Rigidbody>();
  rb->set_mass(100);
  isAttached = false;
  Play(AttachSound);
  Invoke([this] { SetCollider(); }, 2.0f);
  if (IMachineActions* a = machineActions()) {
    a->Deattaching().Clear();
    a->TaskCheckDelegate().Clear();
    a->SeedChangerDelegate().Clear();
    a->AIDelegate().Clear();
  }
  // The implement ends switched off, with its toggle's effects run.
  if (!TaskDelegate.empty() && TaskDelegate()) TaskDelegate();
  TellLevel(false);
}

// Freezes the released implement where it came to rest and lets it be hitched again. Without a
// body, as when mounted, the collider stays off. Pitch and roll are then levelled, keeping the
// heading.
void FixedAttach::SetCollider() {
  if (auto* rb = GetComponent<Rigidbody>()) {
    rb->set_constraints(RigidbodyConstraints::FreezeAll);
    SetEnabled(_collider, true);
  }
  transform()->set_eulerAngles(Vector3(0, transform()->eulerAngles().y, 0));
}

void RegisterHitchingTypes() {
  Reflect::Component<AttachmentPoint>("AttachmentPoint", [](auto& f) {
    f.Field("attamentPoint", &AttachmentPoint::attamentPoint);
    f.Field("isAttached", &AttachmentPoint::isAttached);
    f.Field("connnetedBody", &AttachmentPoint::connnetedBody);
  });
  Reflect::Component<IJointAble>("IJointAble", [](auto& f) {
    f.template Base<vx_Trailler>();
    f.Field("isAttached", &IJointAble::isAttached);
    f.Field("attachmentPoint", &IJointAble::attachmentPoint);
    f.Field("Stand", &IJointAble::Stand);
    f.Field("_Hukcolider", &IJointAble::_Hukcolider);
    f.Field("Gap", &IJointAble::Gap);
    f.Field("AttachShound", &IJointAble::AttachShound);
    f.Method("Receiver", &IJointAble::Receiver);
    f.Method("Detach", &IJointAble::Detach);
    f.Method("ResetRig", &IJointAble::ResetRig);
    f.Method("ActiveCollider", &IJointAble::ActiveCollider);
    f.Method("boolinvoker", &IJointAble::boolinvoker);
  });
  Reflect::Component<FixedAttach>("FixedAttach", [](auto& f) {
    f.Field("isAttached", &FixedAttach::isAttached);
    f.Field("_collider", &FixedAttach::_collider);
    f.Field("attachmentPoint", &FixedAttach::attachmentPoint);
    f.Field("Gap", &FixedAttach::Gap);
    f.Field("AttachSound", &FixedAttach::AttachSound);
    f.Method("FixedReciver", &FixedAttach::FixedReciver);
    f.Method("Attach", &FixedAttach::Attach);
    f.Method("Detach", &FixedAttach::Detach);
    f.Method("SetCollider", &FixedAttach::SetCollider);
  });
}

}  // namespace furrow
