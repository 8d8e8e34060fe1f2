/*
 * Both relays freeze their rigidbody when they wake and otherwise pass contacts on; their three
 * events are registered so that scenes can wire handlers to them.
 */
#include "game/fieldwork/trigger_detector.h"

#include "engine/physics/rigidbody.h"
#include "engine/reflect/registry.h"

namespace furrow {

namespace {
// A relay's trigger volume never moves on its own.
void PinBody(GameObject* go) {
  // An object without a Rigidbody is left as it is. Freezing stops forces and collisions from
  // moving it, not code that sets its transform.
  if (auto* rb = go->GetComponent<Rigidbody>()) {
    rb->set_useGravity(false);
    rb->set_constraints(RigidbodyConstraints::FreezeAll);
  }
}
}  // namespace

void TriggerDetector::Awake() { PinBody(gameObject()); }
void CollisionDetector::Awake() { PinBody(gameObject()); }

void RegisterRelayTypes() {
  Reflect::Component<TriggerDetector>("TriggerDetector", [](auto& f) {
    f.Field("Enter", &TriggerDetector::Enter);
    f.Field("Stay", &TriggerDetector::Stay);
    f.Field("Exit", &TriggerDetector::Exit);
  });
  Reflect::Component<CollisionDetector>("CollisionDetector", [](auto& f) {
    f.Field("Enter", &CollisionDetector::Enter);
    f.Field("Stay", &CollisionDetector::Stay);
    f.Field("Exit", &CollisionDetector::Exit);
  });
}

}  // namespace furrow
