// Registration of the vehicles' components with reflection, so content can build them.
#pragma once

namespace furrow {

// Registers VehicleController (with Wheel, GroundMaterial and their enumerations),
// GroundMaterialManager, TractorController, FuelSystem, VehicleStandardInput and the
// camera's CameraViews / vx_VehicleCamera; and, first, the engine types a vehicle template
// is built from (physics, render and its named farm assets, audio, animator). Idempotent.
void RegisterVehicleTypes();

}  // namespace furrow
