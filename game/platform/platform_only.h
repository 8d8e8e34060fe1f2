// Keeps its object for one kind of platform only: the keyboard hint, say, is for the desktop
// and has no place on a phone.
#pragma once

#include "engine/core/engine.h"

namespace furrow {

class PlatformOnly : public Behaviour {
 public:
  bool desktop = true;  // true: shown on the desktop only; false: on phones only
  void Awake() override;
};

// Registers PlatformOnly with reflection.
void RegisterPlatformOnlyTypes();

}  // namespace furrow
