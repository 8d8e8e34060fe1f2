// The privacy notice: shown on every start of its scene until the player accepts it once.
#pragma once

#include "engine/core/engine.h"

namespace furrow {

class PrivacyPolicy : public Behaviour {
 public:
  void Awake() override;
  void OnClickAccept();
};

// Registers PrivacyPolicy with reflection.
void RegisterPrivacyPolicyTypes();

}  // namespace furrow
