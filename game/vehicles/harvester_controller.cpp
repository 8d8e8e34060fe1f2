/*
 * Cuts ripe crop tiles into a grain tank and pours the tank into a trolley alongside. Receiver
 * fills the tank and the two side receivers swing the pipe out and in, while FixedUpdate runs
 * Pour, which moves the grain step by step. They share the stored amount, the pipe state and the
 * reference to the current trolley. Entering a field can also arm a delegate that starts the
 * autopilot there.
 */
#include "game/vehicles/harvester_controller.h"

#include <algorithm>

#include "engine/physics/collider.h"
#include "engine/reflect/registry.h"
#include "engine/render/particle_system.h"

namespace furrow {

namespace {
// The pipe pours once it has swung out.
constexpr float kPipeSwingTime = 1.2f;

void Show(const Ref<GameObject>& go, bool on) {
  if (GameObject* g = go.Get()) g->SetActive(on);
}

// The grain trolley whose "Trailler" collider this is, if any.
IGrainCarrier* TrolleyOf(Collider* col) {
  // The match is on the exact object name, spelled this way, so renaming the trolley's collider
  // object cuts it off from the harvester. The carrier itself may sit on a parent.
  if (!col || col->gameObject()->name != "Trailler") return nullptr;
  return col->gameObject()->GetComponentInParent<IGrainCarrier>();
}

// Outside a level there are no controls to show the notice, and the message is dropped.
void Tell(const std::string& message) {
  if (ILevelControls* level = ILevelControls::Current()) level->ShowNotice(message);
}
}  // namespace

// The delegates are bound here, ahead of Start, so a button pressed early already works;
// MachineTask and SetDrop look up the animator themselves for that case.
void HarvesterController::Awake() {
  taskCheckDelegate = boolReturnDelatage::Fn::Bind(this, &HarvesterController::MachineTask);
  storageAmountDelegate = CommonDelgate::Fn::Bind(this, &HarvesterController::showStorage);
  horndelagete = CommonDelgate::Fn::Bind(this, &HarvesterController::SoundHorn);
}

void HarvesterController::Start() {
  _Controller = Ref<Component>(dynamic_cast<Component*>(GetComponent<IVehicleInput>()));
  anim = Ref<Animator>(GetComponent<Animator>());
  Show(SkidEffect, false);
  Show(SkidEffect2, false);
  StopStream();
}

void HarvesterController::SoundHorn() {
  if (AudioSourceComponent* h = Horn.Get()) h->Play();
}

// Each call flips the cutter and returns the new state, keeping the animation and both effects in
// step with it.
bool HarvesterController::MachineTask() {
  isClutivating = !isClutivating;
  if (!anim) anim = Ref<Animator>(GetComponent<Animator>());  // pressed before start
  if (Animator* a = anim.Get()) a->SetBool("IsStart", isClutivating);
  Show(SkidEffect, isClutivating);
  Show(SkidEffect2, isClutivating);
  return isClutivating;
}

// Swings the pipe out when the tank is full and in when it is not.
void HarvesterController::ControlActivity() { SetDrop(isFilled); }

void HarvesterController::SetDrop(bool on) {
  if (!anim) anim = Ref<Animator>(GetComponent<Animator>());
  if (Animator* a = anim.Get()) a->SetBool("IsDrop", on);
  // The swing timer restarts only when the pipe goes from in to out. Repeated calls with true, as
  // from each ripe tile met with a full tank, do not delay the pouring.
  if (on && !m_drop) m_dropFor = 0;
  m_drop = on;
  if (!on) StopStream();
}

void HarvesterController::Receiver(Collider* col) {
  if (!col) return;
  IVehicleInput* v = vehicle();
  // Cutting needs the cutter on and a speed strictly above the minimum, so with a minimum of zero
  // a standing machine cuts nothing.
  if (col->gameObject()->CompareTag("FieldPatch") && isClutivating && v && v->speed() > minHarvestSpeed) {
    ICropTile* tile = col->gameObject()->GetComponent<ICropTile>();
    if (tile && tile->IsRipe()) {
      // A full tank leaves the crop standing: there is nowhere for its grain to go.
      if (AmountStorage < MaxUnitStorage) {
        tile->Harvesting();
        isEmpty = false;
        ProductName = tile->Crop();
        // Capped at the tank's size: with 98 stored, room for 100 and 5 per tile, the result is
        // 100. A negative amount per tile adds nothing.
        AmountStorage = std::min(MaxUnitStorage, AmountStorage + std::max(0.0f, amountPerTile));
      }
      // Tested apart from the filling above, so a ripe tile met with an already full tank also
      // puts the pipe out. The notice is shown once, until Pour has made room again.
      if (AmountStorage >= MaxUnitStorage) {
        isFilled = true;
        ControlActivity();
        if (!m_toldFull) Tell("The grain tank is full! Pull up beside a trolley to unload it.");
        m_toldFull = true;
      }
    }
  }
  // Runs for any collider, so touching a trolley here selects it without moving the pipe.
  if (IGrainCarrier* t = TrolleyOf(col)) {
    isTrailer = true;
    Trl = Ref<Component>(dynamic_cast<Component*>(t));
  }
}

void HarvesterController::ReceiverEnterSide(Collider* col) {
  IGrainCarrier* t = TrolleyOf(col);
  // Goes on when the name matches but no carrier is found: the pipe still swings out, and the
  // current trolley is left unchanged.
  if (!t && (!col || col->gameObject()->name != "Trailler")) return;
  // The trolley alongside is the one the pipe pours into.
  if (t) {
    isTrailer = true;
    Trl = Ref<Component>(dynamic_cast<Component*>(t));
  }
  SetDrop(true);
}

void HarvesterController::ReceiverExitSide(Collider* col) {
  if (!col || col->gameObject()->name != "Trailler") return;
  SetDrop(false);
  // Only the trolley now selected is forgotten; another one leaving does not clear the reference.
  if (IGrainCarrier* t = TrolleyOf(col); t && t == trolley()) {
    isTrailer = false;
    Trl = Ref<Component>();
  }
}

// Does nothing, but is registered by name below.
void HarvesterController::ReceiverExit(Collider*) {}

void HarvesterController::FixedUpdate() {
  float dt = Time::deltaTime();
  // Comes before the vehicle checks, so unloading goes on with the engine idle or out of fuel.
  Pour(dt);
  IVehicleInput* v = vehicle();
  // Throttle in either direction burns fuel. A listener such as FuelSystem::ReduceFuel takes a
  // whole time step's fuel per call, so this must run no more than once a step.
  if (v && !v->isFuelEnded() && v->throttleInput() != 0.0f) fuelDelegate();
}

void HarvesterController::Pour(float dt) {
  if (!m_drop) return;
  m_dropFor += dt;
  IGrainCarrier* t = isTrailer ? trolley() : nullptr;
  // Grain flows only after the pipe has been out for 1.2 s, which is about 60 steps of 0.02 s.
  if (!t || m_dropFor < kPipeSwingTime || AmountStorage <= 0) {
    StopStream();
    return;
  }
  // At a rate of 100 and a step of 0.02 s this asks for 2 units, or for 1.5 if that is all that is
  // left.
  float want = std::min(AmountStorage, std::max(0.0f, unloadRate) * dt);
  // The carrier reports how much it took, and only that much leaves the tank. A result of zero or
  // less stops the stream but leaves the pipe out, so the next step tries again.
  float taken = t->LoadGrain(ProductName, want);
  if (taken <= 0) {
    StopStream();
    return;
  }
  AmountStorage = std::max(0.0f, AmountStorage - taken);
  // Unloading makes room again: the tank is no longer full.
  if (AmountStorage < MaxUnitStorage) {
    isFilled = false;
    m_toldFull = false;
  }
  // Play is called only as pouring begins, not on every step of it.
  if (!m_pouring)
    if (ParticleSystem* p = GraneEfect.Get()) p->Play();
  m_pouring = true;
  if (AmountStorage <= 0) {
    AmountStorage = 0;
    StopStream();
    // Raised once per emptying, because the next step finds nothing stored and returns early. The
    // listener may be given null if the trolley reference is empty.
    if (onUnloaded) onUnloaded(Trl.Get() ? Trl.Get()->gameObject() : nullptr);
  }
}

void HarvesterController::StopStream() {
  if (ParticleSystem* p = GraneEfect.Get(); p && p->isPlaying()) p->Stop();
  m_pouring = false;
}

void HarvesterController::OnTriggerEnter(Collider* other) {
  if (!other || !other->gameObject()->CompareTag("FieldTag")) return;
  ICropField* field = other->gameObject()->GetComponentInParent<ICropField>();
  IVehicleInput* v = vehicle();
  // A field that does not answer for a harvester, or a vehicle already driven by the autopilot,
  // gets no offer. A missing vehicle input does not prevent one.
  if (!field || !field->Checkingforhorvestor() || (v && v->IsAIActive())) return;
  IAutopilot* ai = GetComponent<IAutopilot>();
  auto* area = dynamic_cast<Component*>(field);
  if (!ai || !area) return;
  ai->SetFieldArea(area->transform());
  // Held as a reference and looked up again when the delegate runs, which may be long after this
  // trigger. Assigning the delegate replaces an earlier field's offer; nothing starts until it is
  // called.
  Ref<Component> pilot(dynamic_cast<Component*>(ai));
  aIDelegate = CommonDelgate(CommonDelgate::Fn([pilot] {
    if (auto* a = dynamic_cast<IAutopilot*>(pilot.Get())) a->StartAI();
  }));
}

// Each Range call follows the field it limits, so keep the pairs together when adding or moving
// fields.
void RegisterHarvesterControllerTypes() {
  Reflect::Component<HarvesterController>("HarvesterController", [](auto& f) {
    f.Field("Horn", &HarvesterController::Horn);
    f.Field("isClutivating", &HarvesterController::isClutivating);
    f.Field("isEmpty", &HarvesterController::isEmpty);
    f.Field("MaxUnitStorage", &HarvesterController::MaxUnitStorage);
    f.Range(0, 1e6);
    f.Field("AmountStorage", &HarvesterController::AmountStorage);
    f.Range(0, 1e6);
    f.Field("isTrailer", &HarvesterController::isTrailer);
    f.Field("isFilled", &HarvesterController::isFilled);
    f.Field("myKey", &HarvesterController::myKey);
    f.Field("GraneEfect", &HarvesterController::GraneEfect);
    f.Field("ProductName", &HarvesterController::ProductName);
    f.Field("SkidEffect", &HarvesterController::SkidEffect);
    f.Field("SkidEffect2", &HarvesterController::SkidEffect2);
    f.Field("_SkidCreater", &HarvesterController::_SkidCreater);
    f.Field("amountPerTile", &HarvesterController::amountPerTile);
    f.Range(0, 1e6);
    f.Field("unloadRate", &HarvesterController::unloadRate);
    f.Range(0, 1e6);
    f.Field("minHarvestSpeed", &HarvesterController::minHarvestSpeed);
    f.Range(0, 100);
    f.Method("Receiver", &HarvesterController::Receiver);
    f.Method("ReceiverEnterSide", &HarvesterController::ReceiverEnterSide);
    f.Method("ReceiverExitSide", &HarvesterController::ReceiverExitSide);
    f.Method("ReceiverExit", &HarvesterController::ReceiverExit);
    f.Method("ControlActivity", &HarvesterController::ControlActivity);
    f.Method("showStorage", &HarvesterController::showStorage);
    f.Method("ExitingAmount", &HarvesterController::ExitingAmount);
    f.Method("SoundHorn", &HarvesterController::SoundHorn);
  });
}

}  // namespace furrow
