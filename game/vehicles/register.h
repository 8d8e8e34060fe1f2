// Registration of the vehicles' components with reflection, so content can build them.
#pragma once

namespace furrow {

// Registers VehicleController (with Wheel, GroundMaterial and their enumerations),
// GroundMaterialManager, TractorController and FuelSystem.
void RegisterVehicleTypes();

}  // namespace furrow
