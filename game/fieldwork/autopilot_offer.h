// The tractor's autopilot is offered while it stands in a field with a working implement
// hitched and the field still has ground that implement can work: the autopilot's slot then
// starts it on that field, with rows one working width apart that run far enough past the
// edges for the implement behind to cross them.
#pragma once

#include "engine/core/engine.h"

namespace furrow {

class vx_VehichleAI;

class AutopilotOffer : public Behaviour {
 public:
  Ref<vx_VehichleAI> autopilot;  // on the same object when not set

  void FixedUpdate() override;
  // Looks again at once (also what the physics steps do five times a second).
  void Check();
  // The field offered now, or none.
  Transform* offeredField() const { return m_offered.Get(); }

 private:
  void Withdraw();
  int m_steps = 0;
  Ref<Transform> m_offered;
};

void RegisterAutopilotOfferTypes();

}  // namespace furrow
