// Starts the analytics service when its scene starts.
#pragma once

#include "engine/core/engine.h"

namespace furrow {

class MetrionScript : public Behaviour {
 public:
  void Start() override;
};

// Registers MetrionScript with reflection.
void RegisterMetrionScriptTypes();

}  // namespace furrow
