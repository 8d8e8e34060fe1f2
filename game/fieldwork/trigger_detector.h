// Relays a collider's contacts to handlers wired in the scene.
#pragma once

#include "engine/core/delegate.h"
#include "engine/physics/collision.h"

namespace furrow {

// Each callback of the physics system invokes the event of the same kind, so a handler on another
// object can react to this object's contacts.
class Collider;

class TriggerDetector : public Behaviour {
 public:
  using TrigEvent = SceneEvent<Collider*>;
  // The handler receives the other collider, not this one.
  TrigEvent Enter, Stay, Exit;
  void Awake() override;
  void OnTriggerEnter(Collider* other) override { Enter.Invoke(other); }
  void OnTriggerStay(Collider* other) override { Stay.Invoke(other); }
  void OnTriggerExit(Collider* other) override { Exit.Invoke(other); }
};

class CollisionDetector : public Behaviour {
 public:
  using ColEvent = SceneEvent<const Collision&>;
  // These carry the whole Collision, so their handlers need a different signature from the trigger
  // events.
  ColEvent Enter, Stay, Exit;
  void Awake() override;
  void OnCollisionEnter(const Collision& c) override { Enter.Invoke(c); }
  void OnCollisionStay(const Collision& c) override { Stay.Invoke(c); }
  void OnCollisionExit(const Collision& c) override { Exit.Invoke(c); }
};

void RegisterRelayTypes();

}  // namespace furrow
