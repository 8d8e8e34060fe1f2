#include "game/vehicles/fuel_system.h"

#include "engine/physics/rigidbody.h"
#include "engine/reflect/registry.h"
#include "game/vehicles/tractor_controller.h"
#include "game/vehicles/vehicle_controller.h"

namespace furrow {

namespace {
// A stalled vehicle counts as stopped below this speed, held for this long.
constexpr float kStoppedSpeed = 0.1f;
constexpr float kStoppedTime = 0.5f;
}  // namespace

void FuelSystem::Start() {
  // Burn fuel through the vehicle's fuel slot; trim an overfull tank; find the vehicle; show
  // the level.
  IMachineActions* actions = GetComponent<TractorController>();
  if (!actions) actions = GetComponent<IMachineActions>();
  if (actions) actions->FuelDelegate() += CommonDelgate::Fn::Bind(this, &FuelSystem::ReduceFuel);
  if (startFuel > maxFuel) startFuel = maxFuel;
  controller = Ref<Component>(dynamic_cast<Component*>(GetComponent<IVehicleInput>()));
  UpdateUI();
}

void FuelSystem::ReduceFuel() {
  startFuel -= Time::deltaTime() * fuelConsumptionRate;
  UpdateUI();
}

void FuelSystem::UpdateUI() {
  if (startFuel <= 0.0f && !IsFuelEnded) {
    startFuel = 0.0f;
    IsFuelEnded = true;
    m_stillFor = 0.0f;
    onFuelEnded();
  }
}

void FuelSystem::BuyFuel() {
  IsFuelEnded = false;
  startFuel = maxFuel;
  Unpark();
  if (IVehicleInput* v = vehicle()) v->set_isFuelEnded(false);
  onFuelFilled();
}

float FuelSystem::fuelFraction() const {
  if (!(maxFuel > 0.0f)) return 0.0f;
  return Mathf::Clamp01(startFuel / maxFuel);
}

void FuelSystem::FixedUpdate() {
  if (!IsFuelEnded || m_parked) return;
  IVehicleInput* v = vehicle();
  if (!v) return;
  // The engine is dead: no throttle, brakes on, until the vehicle stands.
  v->set_throttleInput(0.0f);
  v->set_brakeInput(1.0f);
  v->set_handbrakeInput(1.0f);
  auto* vc = dynamic_cast<VehicleController*>(v);
  bool grounded = !vc || vc->groundedWheelCount() * 2 > static_cast<int>(vc->wheelData().size());
  Rigidbody* rb = GetComponent<Rigidbody>();
  float moving = rb ? rb->velocity().Magnitude() : std::fabs(v->speed());
  if (grounded && moving < kStoppedSpeed) m_stillFor += Time::deltaTime();
  else m_stillFor = 0.0f;
  if (m_stillFor >= kStoppedTime) Park();
}

void FuelSystem::Park() {
  m_parked = true;
  if (IVehicleInput* v = vehicle()) {
    v->set_isFuelEnded(true);
    v->set_throttleInput(0.0f);
  }
  // Out of fuel the drive controller gives no tyre forces, so nothing else would hold the
  // vehicle where it stopped (on a slope it would slide away).
  if (Rigidbody* rb = GetComponent<Rigidbody>(); rb && !rb->isKinematic()) {
    rb->set_velocity({});
    rb->set_angularVelocity({});
    rb->set_isKinematic(true);
    m_madeKinematic = true;
  }
}

void FuelSystem::Unpark() {
  if (m_madeKinematic)
    if (Rigidbody* rb = GetComponent<Rigidbody>()) rb->set_isKinematic(false);
  m_madeKinematic = false;
  m_parked = false;
  m_stillFor = 0.0f;
}

void RegisterFuelSystemTypes() {
  Reflect::Component<FuelSystem>("FuelSystem", [](auto& f) {
    f.Field("startFuel", &FuelSystem::startFuel);
    f.Field("maxFuel", &FuelSystem::maxFuel);
    f.Field("fuelConsumptionRate", &FuelSystem::fuelConsumptionRate);
    f.Field("cash", &FuelSystem::cash);
    f.Field("IsFuelEnded", &FuelSystem::IsFuelEnded);
    f.Method("ReduceFuel", &FuelSystem::ReduceFuel);
    f.Method("BuyFuel", &FuelSystem::BuyFuel);
    f.Method("UpdateUI", &FuelSystem::UpdateUI);
  });
}

}  // namespace furrow
