// Small services the gameplay scene shares: the notice panel, stored-number increments,
// placement records, finish-marker wiring, product positions and unit conversions.
#pragma once

#include <functional>
#include <string>

#include "engine/core/delegate.h"
#include "engine/core/engine.h"
#include "game/controls/products.h"

namespace furrow {

class Collider;
class FinishPoint;

// A placement as a record: world position and world Euler angles (degrees).
struct TransfromObj {
  static constexpr bool kIsRecord = true;
  Vector3 position;
  Vector3 rotation;
};


using ColliderCallback = std::function<void(Collider*)>;

class Notification {
 public:
  // The level controller's notice panel (null outside a gameplay scene).
  static GameObject* panel();
  static void Note(const std::string& message);
  static void Note(const std::string& message, Callable<void()> _Event);
  static void Removelistoner(const Callable<void()>& _Event);
  static void SetActiveOther(GameObject* _obj, GameObject* obj);
  static void SetIncrement(const std::string& Name, int value);
  static void SetIncrement(const std::string& Name, float value);
  static TransfromObj GetTransformValues(const Transform* trans);
  static void SetTransformValues(Transform* trans, const TransfromObj& values);
  static void SetEvents(FinishPoint* point, ColliderCallback TriggerEnter, ColliderCallback TriggerStay,
                        ColliderCallback TriggerExit);
  static int GetEnumIndex(ProductNames name);
  static float ConvertToUnit(float MaxCapacity, float MaxUnit, float AmountRightNow) {
    return AmountRightNow / MaxCapacity * MaxUnit;
  }
  static float ConvertToValue(float MaxCapacity, float MaxUnit, float AmountinUnits) {
    return AmountinUnits / MaxUnit * MaxCapacity;
  }
  static float Rateof(float amount) { return 1.0f / amount; }
};

void RegisterNotificationTypes();

}  // namespace furrow
