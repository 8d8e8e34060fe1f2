// The fuel tank of a vehicle: burns while the engine works, runs dry, refills when bought.
//
// Running dry stalls the engine: the tractor brakes to a halt on its own tyres, is then
// marked out of fuel (its drive controller stops) and held where it stopped until the tank
// is filled again. `onFuelEnded` tells the level so it can show the player a notice.
#pragma once

#include "engine/core/delegate.h"
#include "engine/core/engine.h"
#include "game/controls/interfaces.h"

namespace furrow {

class FuelSystem : public Behaviour {
 public:
  float startFuel = 100.0f;  // the fuel in the tank
  float maxFuel = 100.0f;
  float fuelConsumptionRate = 1.0f;  // per second of consumption
  float cash = 0.0f;                 // the price of a fill; shown by the shop's button
  bool IsFuelEnded = false;
  Ref<Component> controller;  // the IVehicleInput on this object, found at start

  // Raised when the tank runs dry (also for a tank that starts empty).
  Multicast<void()> onFuelEnded;
  // Raised after BuyFuel filled the tank.
  Multicast<void()> onFuelFilled;

  // One consumption step over the caller's time step (the vehicle's fuel slot).
  void ReduceFuel();
  // Fills the tank and lets the vehicle drive again.
  void BuyFuel();
  // Marks the tank dry once it holds nothing.
  void UpdateUI();

  // 0 (empty) .. 1 (full).
  float fuelFraction() const;
  IVehicleInput* vehicle() const { return ComponentAs<IVehicleInput>(controller.Get()); }
  // True from running dry until the vehicle has come to rest and been parked.
  bool isStalling() const { return IsFuelEnded && !m_parked; }

  void Start() override;
  void FixedUpdate() override;

 private:
  void Park();
  void Unpark();
  bool m_parked = false;
  bool m_madeKinematic = false;
  float m_stillFor = 0.0f;
};

// Registers FuelSystem with reflection.
void RegisterFuelSystemTypes();

}  // namespace furrow
