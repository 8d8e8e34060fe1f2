// A component with one field of every kind the loader knows, for the content tests.
#pragma once

#include "engine/reflect/registry.h"

namespace furrow::test {

// The values must agree with the numbers given for the same names in RegisterProbe.
enum class Crop { Wheat = 0, Corn = 1 };

struct Leg {
  static constexpr bool kIsRecord = true;
  float length = 0;
  Ref<Transform> foot;
};

// The methods leave their traces in fields, so a test can tell which one an event called and with
// what value. hits and added are not registered and serve only as counters.
class Probe : public Behaviour {
 public:
  float speed = 0;
  int count = 0;
  std::string label;
  Vector3 offset;
  Color tint;
  Crop kind = Crop::Wheat;
  Ref<GameObject> target;
  Ref<Probe> buddy;
  Ref<GameObject> cartTemplate;
  std::vector<Leg> legs;
  // onHit passes no value, so binding Add to it needs a fixed argument. onValue passes a float,
  // which suits SetSpeed but not Rename.
  SceneEvent<> onHit;
  SceneEvent<float> onValue;
  int hits = 0;
  int added = 0;
  void Hit() { ++hits; }
  void Add(int n) { added += n; }
  void SetSpeed(float v) { speed = v; }
  void Rename(std::string s) { label = std::move(s); }
};

// Once per process; later calls change nothing.
inline void RegisterProbe() {
  // The guard is needed because every test's SetUp calls this, and registering a type again
  // throws.
  static bool done = false;
  if (done) return;
  done = true;
  Reflect::Enum<Crop>("Crop", {{"Wheat", 0}, {"Corn", 1}});
  Reflect::Record<Leg>("Leg", [](auto& f) {
    f.Field("length", &Leg::length);
    f.Field("foot", &Leg::foot);
  });
  Reflect::Component<Probe>("Probe", [](auto& f) {
    // The order of these calls is the order of the keys in the saved JSON, which a content test
    // checks.
    f.Field("speed", &Probe::speed);
    f.Field("count", &Probe::count);
    f.Field("label", &Probe::label);
    f.Field("offset", &Probe::offset);
    f.Field("tint", &Probe::tint);
    f.Field("kind", &Probe::kind);
    f.Field("target", &Probe::target);
    f.Field("buddy", &Probe::buddy);
    f.Field("cartTemplate", &Probe::cartTemplate);
    f.Field("legs", &Probe::legs);
    f.Field("onHit", &Probe::onHit);
    f.Field("onValue", &Probe::onValue);
    f.Method("SetSpeed", &Probe::SetSpeed);
    f.Method("Rename", &Probe::Rename);
    f.Method("Hit", &Probe::Hit);
    f.Method("Add", &Probe::Add);
  });
}

}  // namespace furrow::test
