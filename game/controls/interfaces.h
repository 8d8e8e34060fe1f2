// The contracts between the on-screen controls, the vehicles, their implements and the level.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "game/controls/delegates.h"
#include "game/controls/products.h"

namespace furrow {

class Transform;
class WheelCollider;

// A control that feeds a named axis of the axis store.
class IButtonAxis {
 public:
  virtual ~IButtonAxis() = default;
  virtual std::string name() const = 0;
  virtual void set_name(const std::string& n) = 0;
  virtual float axisValue() const = 0;
  virtual void set_axisValue(float v) = 0;
  virtual float sensitivity() const = 0;
  virtual void set_sensitivity(float v) = 0;
};

// The three settings every axis control keeps, and the interface over them.
class AxisControl : public IButtonAxis {
 public:
  std::string _name = "Horizontal";
  float _axisValue = 0;
  float _sensitivity = 0;
  std::string name() const override { return _name; }
  void set_name(const std::string& n) override { _name = n; }
  float axisValue() const override { return _axisValue; }
  void set_axisValue(float v) override { _axisValue = v; }
  float sensitivity() const override { return _sensitivity; }
  void set_sensitivity(float v) override { _sensitivity = v; }
};

// A drivable vehicle. Demands are stored as given and limited when the vehicle drives.
class IVehicleInput {
 public:
  virtual ~IVehicleInput() = default;
  virtual GameObject* game_Object() = 0;
  virtual float steerInput() const = 0;
  virtual void set_steerInput(float v) = 0;
  virtual float throttleInput() const = 0;
  virtual void set_throttleInput(float v) = 0;
  virtual float brakeInput() const = 0;
  virtual void set_brakeInput(float v) = 0;
  virtual float handbrakeInput() const = 0;
  virtual void set_handbrakeInput(float v) = 0;
  virtual bool isFuelEnded() const = 0;
  virtual void set_isFuelEnded(bool v) = 0;
  virtual bool IsAIActive() const = 0;
  virtual void set_IsAIActive(bool v) = 0;
  // Signed forward speed, metres per second.
  virtual float speed() const = 0;
  virtual WheelCollider* wheelCollider() = 0;
};

// The demands and flags every vehicle keeps as given, and the interface over them; a vehicle
// adds its object, its speed and its wheel.
class VehicleDemands : public IVehicleInput {
 public:
  bool _IsAIActive = false;
  float steerInput() const override { return m_steerInput; }
  void set_steerInput(float v) override { m_steerInput = v; }
  float throttleInput() const override { return m_throttleInput; }
  void set_throttleInput(float v) override { m_throttleInput = v; }
  float brakeInput() const override { return m_brakeInput; }
  void set_brakeInput(float v) override { m_brakeInput = v; }
  float handbrakeInput() const override { return m_handbrakeInput; }
  void set_handbrakeInput(float v) override { m_handbrakeInput = v; }
  bool isFuelEnded() const override { return m_isFuelEnded; }
  void set_isFuelEnded(bool v) override { m_isFuelEnded = v; }
  bool IsAIActive() const override { return _IsAIActive; }
  void set_IsAIActive(bool v) override { _IsAIActive = v; }

 protected:
  float m_steerInput = 0;
  float m_throttleInput = 0;
  float m_brakeInput = 0;
  float m_handbrakeInput = 0;
  bool m_isFuelEnded = false;
};

// A vehicle's board of action slots that implements plug into. An empty slot means the
// action is unavailable.
class IMachineActions {
 public:
  virtual ~IMachineActions() = default;
  virtual CommonDelgate& Deattaching() = 0;
  virtual CommonDelgate& AIDelegate() = 0;
  virtual CommonDelgate& SeedChangerDelegate() = 0;
  virtual CommonDelgate& FuelDelegate() = 0;
  virtual CommonDelgate& StorageAmountDelegate() = 0;
  virtual CommonDelgate& HornDelegate() = 0;
  virtual boolReturnDelatage& TaskCheckDelegate() = 0;
};

// The seven slots held by the vehicle itself (the tractor and the combine are their own boards).
class MachineSlots : public IMachineActions {
 public:
  CommonDelgate deattaching;
  CommonDelgate aIDelegate;
  CommonDelgate seedChangerDelegate;
  CommonDelgate horndelagete;
  CommonDelgate fuelDelegate;
  CommonDelgate storageAmountDelegate;
  boolReturnDelatage taskCheckDelegate;

  CommonDelgate& Deattaching() override { return deattaching; }
  CommonDelgate& AIDelegate() override { return aIDelegate; }
  CommonDelgate& SeedChangerDelegate() override { return seedChangerDelegate; }
  CommonDelgate& FuelDelegate() override { return fuelDelegate; }
  CommonDelgate& StorageAmountDelegate() override { return storageAmountDelegate; }
  CommonDelgate& HornDelegate() override { return horndelagete; }
  boolReturnDelatage& TaskCheckDelegate() override { return taskCheckDelegate; }
};

// A field tile that a combine's header can reap.
class ICropTile {
 public:
  virtual ~ICropTile() = default;
  virtual bool IsRipe() const = 0;
  // Reaps the tile; true when this tile completed its field's harvest.
  virtual bool Harvesting() = 0;
  virtual ProductNames Crop() const = 0;
};

// A field that tells whether anything on it is ripe for the combine.
class ICropField {
 public:
  virtual ~ICropField() = default;
  virtual bool Checkingforhorvestor() const = 0;
};

// A trailer that carries loose grain (the grain trolley): the combine pours into it, the silo
// intake and the markets take from it. It carries one product at a time.
class IGrainCarrier {
 public:
  virtual ~IGrainCarrier() = default;
  virtual float GrainAmount() const = 0;
  virtual float GrainRoom() const = 0;
  virtual ProductNames GrainProduct() const = 0;
  // Takes up to `amount` of `product` and returns what it took: nothing while it carries
  // another product, never more than its room.
  virtual float LoadGrain(ProductNames product, float amount) = 0;
  // Gives up to `amount` and returns what it gave.
  virtual float UnloadGrain(float amount) = 0;
};

// A vehicle's autopilot that works a field on its own (the harvester offers it in its
// autopilot slot when it enters a field ready for harvest).
class IAutopilot {
 public:
  virtual ~IAutopilot() = default;
  // The field area the route covers.
  virtual void SetFieldArea(Transform* area) = 0;
  virtual void StartAI() = 0;
};

// A trailer that carries a load: the level prepares its load and counts the pieces it loses.
class ILoadCarrier {
 public:
  virtual ~ILoadCarrier() = default;
  // `kind` 0 is a heap, 1 loose pieces; false when the trailer offers no such load. Not
  // `full`, the trailer starts empty, ready to be filled at a loading station.
  virtual bool PrepareLoad(int kind, int index, bool full) = 0;
  virtual void SetLossCounter(std::function<void()> counter) = 0;
  // The load filled at a loading station: how full (0..1), and whether it is complete.
  virtual float LoadFill() const = 0;
  virtual bool LoadComplete() const = 0;
  // Whether a drop station has taken the whole load off.
  virtual bool LoadEmptied() const = 0;
};

// What the running level lends the driver's controls: whether play has started (no control
// moves the vehicle before START) and the buttons the keyboard presses too.
class ILevelControls {
 public:
  virtual ~ILevelControls() = default;
  virtual bool IsPlaying() const = 0;
  virtual void OnClickCamera() = 0;
  virtual void OnClickHorn() = 0;
  virtual void OnClickFuel() = 0;
  // The level's slot for a back action (a panel open over the driving screen closes on the
  // back key); null when the level keeps none.
  virtual CommonDelgate* BackAction() { return nullptr; }
  // Tells the player something on the level's notice panel.
  virtual void ShowNotice(const std::string& message) { (void)message; }

  // The running level; null when none runs.
  static ILevelControls* Current() { return s_find ? s_find() : nullptr; }
  // The level's code says once how to find the running level.
  static void SetFinder(ILevelControls* (*find)()) { s_find = find; }

 private:
  static inline ILevelControls* (*s_find)() = nullptr;
};

// An implement or trailer that hangs on a vehicle's hitch.
class IHitchable {
 public:
  virtual ~IHitchable() = default;
  virtual bool IsHitched() const = 0;
};

// The level's fields as the map shows them: where each one's tiles lie and how much of the
// task under way is done on it.
class IFieldCoverage {
 public:
  virtual ~IFieldCoverage() = default;
  virtual int FieldCount() const = 0;
  // The four ground corners of field i's tiles in world space; false for no such field.
  virtual bool FieldCorners(int i, Vector3 corners[4]) const = 0;
  // The share (0..1) of field i's tiles worked in the task under way.
  virtual float WorkedShare(int i) const = 0;
};

// Named places of the farm that the map can lead to, in their order.
class IMapPlaces {
 public:
  virtual ~IMapPlaces() = default;
  virtual std::vector<std::pair<std::string, Ref<Transform>>> MapPlaces() const = 0;
};

}  // namespace furrow
