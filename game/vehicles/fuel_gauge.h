// The fuel gauge beside the FUEL button: a bar that shows how full the player's tank is and
// turns from green through amber to red as it empties, so running dry is never a surprise.
#pragma once

#include "engine/core/engine.h"
#include "engine/ui/image.h"

namespace furrow {

class FuelSystem;

class FuelGauge : public Behaviour {
 public:
  Ref<Image> fill;          // a filled image; its fill amount is the tank's fraction
  Ref<Component> tank;      // the FuelSystem shown; the first one in the scene when empty
  float lowFraction = 0.25f;  // at or under this the bar is red

  void LateUpdate() override;
  // The bar's colour for a tank `fraction` full.
  static Color ColourFor(float fraction, float low);

 private:
  FuelSystem* Tank();
};

// Registers FuelGauge with reflection.
void RegisterFuelGaugeTypes();

}  // namespace furrow
