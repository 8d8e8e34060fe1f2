/*
 * Copies the tank's fill fraction to the bar's length and colour in LateUpdate.
 */
#include "game/vehicles/fuel_gauge.h"

#include "engine/reflect/registry.h"
#include "engine/ui/image.h"
#include "game/vehicles/fuel_system.h"

namespace furrow {

// Falls back to searching the scene and keeps what it finds, so the search repeats only while
// there is no tank.
FuelSystem* FuelGauge::Tank() {
  auto* t = ComponentAs<FuelSystem>(tank.Get());
  if (!t) {
    t = FindObjectOfType<FuelSystem>();
    if (t) tank = Ref<Component>(t);
  }
  return t;
}

// With low at 0.25, a fraction of 0.425 lies halfway to 0.6 and gives an even mix of amber and
// green; from 0.6 up the bar is green. A fraction that is not finite counts as empty.
Color FuelGauge::ColourFor(float fraction, float low) {
  const Color red{0.86f, 0.22f, 0.18f, 1}, amber{0.96f, 0.7f, 0.15f, 1}, green{0.3f, 0.75f, 0.3f, 1};
  float f = Mathf::IsFinite(fraction) ? Mathf::Clamp01(fraction) : 0.0f;
  if (f <= low) return red;
  return Color::Lerp(amber, green, Mathf::InverseLerp(low, 0.6f, f));
}

void FuelGauge::LateUpdate() {
  Image* bar = fill.Get();
  FuelSystem* t = Tank();
  if (!bar) return;
  // With no tank in the scene the bar shows empty.
  float f = t ? t->fuelFraction() : 0.0f;
  bar->fillAmount = f;
  bar->color = ColourFor(f, lowFraction);
}

void RegisterFuelGaugeTypes() {
  Reflect::Component<FuelGauge>("FuelGauge", [](auto& f) {
    f.Field("fill", &FuelGauge::fill);
    f.Field("tank", &FuelGauge::tank);
    f.Field("lowFraction", &FuelGauge::lowFraction);
  });
}

}  // namespace furrow
