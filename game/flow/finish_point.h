// The finish marker: forwards its trigger contacts to the callbacks the level set.
#pragma once

#include "game/flow/notification.h"

namespace furrow {

class FinishPoint : public Behaviour {
 public:
  ColliderCallback TriggerEnter, TriggerStay, TriggerExit;
  void OnTriggerEnter(Collider* other) override {
    if (TriggerEnter) TriggerEnter(other);
  }
  void OnTriggerStay(Collider* other) override {
    if (TriggerStay) TriggerStay(other);
  }
  void OnTriggerExit(Collider* other) override {
    if (TriggerExit) TriggerExit(other);
  }
};

// Registers FinishPoint with reflection.
void RegisterFinishPointTypes();

}  // namespace furrow
