/*
 * Describes the vehicle types to the reflection registry: the enumerations first, then the plain
 * records, then the components, each under a string name with pointers to its members.
 * RegisterVehicleTypes is the single entry point and keeps no state of its own. The strings are
 * written by hand, so renaming a C++ member does not rename it in the registry, and a member left
 * out of these lists gets no entry from this function.
 */
#include "game/vehicles/register.h"

#include "engine/physics/physics_types.h"
#include "engine/reflect/registry.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_types.h"
#include "engine/render/skid_marks.h"
#include "game/vehicles/fuel_gauge.h"
#include "game/vehicles/fuel_system.h"
#include "game/vehicles/tractor_controller.h"
#include "game/vehicles/vehicle_controller.h"
#include "game/vehicles/vehicle_recovery.h"

namespace furrow {

// Works from the leaves up: enumerations, then Wheel and GroundMaterial, then the components whose
// fields use them. The enumeration numbers are spelled out here, so they have to agree with the
// values the C++ enums hold.
void RegisterVehicleTypes() {
  Reflect::Enum<CenterOfMassMode>("CenterOfMassMode", {{"Transform", 0}, {"Parametric", 1}});
  Reflect::Enum<BrakeMode>("BrakeMode", {{"Slip", 0}, {"Ratio", 1}});
  Reflect::Enum<UpdateRate>("UpdateRate", {{"OnUpdate", 0}, {"OnFixedUpdate", 1}, {"Disabled", 2}});
  Reflect::Enum<PositionMode>("PositionMode", {{"Accurate", 0}, {"Fast", 1}});
  Reflect::Enum<SurfaceType>("SurfaceType", {{"Hard", 0}, {"Soft", 1}});

  // A record and not a component, since wheels are plain values in VehicleController's list.
  // OnEnable copies each one into its wheel state, so a steer, drive or brake flag changed later
  // takes effect at the next enable.
  Reflect::Record<Wheel>("Wheel", [](auto& f) {
    f.Field("wheelCollider", &Wheel::wheelCollider);
    f.Field("wheelTransform", &Wheel::wheelTransform);
    f.Field("caliperTransform", &Wheel::caliperTransform);
    f.Field("steer", &Wheel::steer);
    f.Field("drive", &Wheel::drive);
    f.Field("brake", &Wheel::brake);
    f.Field("handbrake", &Wheel::handbrake);
  });
  Reflect::Record<GroundMaterial>("GroundMaterial", [](auto& f) {
    // Matched by address in GetGroundMaterial; an entry with none set matches ground that has no
    // material.
    f.Field("physicMaterial", &GroundMaterial::physicMaterial);
    f.Field("grip", &GroundMaterial::grip);
    f.Field("drag", &GroundMaterial::drag);
    f.Field("marksRenderer", &GroundMaterial::marksRenderer);
    f.Field("particleEmitter", &GroundMaterial::particleEmitter);
    f.Field("surfaceType", &GroundMaterial::surfaceType);
  });
  Reflect::Component<GroundMaterialManager>("GroundMaterialManager", [](auto& f) {
    f.Field("groundMaterials", &GroundMaterialManager::groundMaterials);
  });

  // Holds settings only; what the controller works out while running (speed, steer angle, wheel
  // state) is left out. RegisterVehicleControllerTypes lists the same names, so a new setting has
  // to be kept in step in both.
  Reflect::Component<VehicleController>("VehicleController", [](auto& f) {
    using V = VehicleController;
    f.Field("wheels", &V::wheels);
    f.Field("_IsAIActive", &V::_IsAIActive);
    f.Field("centerOfMassMode", &V::centerOfMassMode);
    f.Field("centerOfMassPosition", &V::centerOfMassPosition);
    f.Field("centerOfMassHeightOffset", &V::centerOfMassHeightOffset);
    f.Field("centerOfMassTransform", &V::centerOfMassTransform);
    f.Field("maxSpeedForward", &V::maxSpeedForward);
    f.Field("maxSpeedReverse", &V::maxSpeedReverse);
    f.Field("tireFriction", &V::tireFriction);
    f.Field("rollingResistance", &V::rollingResistance);
    f.Field("antiRoll", &V::antiRoll);
    f.Field("maxSteerAngle", &V::maxSteerAngle);
    f.Field("aeroDrag", &V::aeroDrag);
    f.Field("aeroDownforce", &V::aeroDownforce);
    // The balances run from 0 at the rear axle to 1 at the front. Drive and brake give both axles
    // the full force at 0.5, and at 0.75 the front gets all and the rear half. Tyre friction keeps
    // its mean instead: at 0.75 the front has 1.5 times and the rear 0.5 times the value.
    f.Field("driveBalance", &V::driveBalance);
    f.Field("brakeBalance", &V::brakeBalance);
    f.Field("tireFrictionBalance", &V::tireFrictionBalance);
    f.Field("aeroBalance", &V::aeroBalance);
    f.Field("handlingBias", &V::handlingBias);
    f.Field("maxDriveForce", &V::maxDriveForce);
    f.Field("forceCurveShape", &V::forceCurveShape);
    f.Field("maxDriveSlip", &V::maxDriveSlip);
    f.Field("driveForceToMaxSlip", &V::driveForceToMaxSlip);
    f.Field("maxBrakeForce", &V::maxBrakeForce);
    f.Field("brakeForceToMaxSlip", &V::brakeForceToMaxSlip);
    f.Field("brakeMode", &V::brakeMode);
    f.Field("maxBrakeSlip", &V::maxBrakeSlip);
    f.Field("maxBrakeRatio", &V::maxBrakeRatio);
    f.Field("handbrakeMode", &V::handbrakeMode);
    f.Field("maxHandbrakeSlip", &V::maxHandbrakeSlip);
    f.Field("maxHandbrakeRatio", &V::maxHandbrakeRatio);
    f.Field("tractionControl", &V::tractionControl);
    f.Field("tractionControlRatio", &V::tractionControlRatio);
    f.Field("brakeAssist", &V::brakeAssist);
    f.Field("brakeAssistRatio", &V::brakeAssistRatio);
    f.Field("steeringLimit", &V::steeringLimit);
    f.Field("steeringLimitRatio", &V::steeringLimitRatio);
    f.Field("steeringAssist", &V::steeringAssist);
    f.Field("steeringAssistRatio", &V::steeringAssistRatio);
    // These two work as a pair: OnFixedUpdate with Fast moves the visible wheels inside the
    // physics step, while OnFixedUpdate with Accurate still moves them in Update.
    f.Field("wheelUpdateRate", &V::wheelUpdateRate);
    f.Field("wheelPositionMode", &V::wheelPositionMode);
    f.Field("sleepVelocity", &V::sleepVelocity);
    f.Field("defaultGroundGrip", &V::defaultGroundGrip);
    f.Field("defaultGroundDrag", &V::defaultGroundDrag);
    f.Field("disallowRuntimeChanges", &V::disallowRuntimeChanges);
    f.Field("disableSteerAngleCorrection", &V::disableSteerAngleCorrection);
    f.Field("processContacts", &V::processContacts);
    f.Field("impactThreeshold", &V::impactThreeshold);
    f.Field("impactInterval", &V::impactInterval);
    f.Field("impactIntervalRandom", &V::impactIntervalRandom);
    f.Field("impactMinSpeed", &V::impactMinSpeed);
    f.Field("computeExtendedTireData", &V::computeExtendedTireData);
    // A property, so that reads and writes go through the getter and setter. While it is true
    // FixedUpdate returns at once and applies no forces.
    f.Property("isFuelEnded", &V::isFuelEnded, &V::set_isFuelEnded);
  });

  // The animator and the vehicle are not listed because Start looks them up on the same object.
  // The two methods are registered so they can be reached by name.
  Reflect::Component<TractorController>("TractorController", [](auto& f) {
    f.Field("Horn", &TractorController::Horn);
    f.Field("isLift", &TractorController::isLift);
    f.Method("LiftingCultivator", &TractorController::LiftingCultivator);
    f.Method("SoundHorn", &TractorController::SoundHorn);
  });

  Reflect::Component<FuelGauge>("FuelGauge", [](auto& f) {
    f.Field("fill", &FuelGauge::fill);
    f.Field("tank", &FuelGauge::tank);
    f.Field("lowFraction", &FuelGauge::lowFraction);
  });
  Reflect::Component<VehicleRecovery>("VehicleRecovery", [](auto& f) {
    f.Field("sideTiltDegrees", &VehicleRecovery::sideTiltDegrees);
    f.Field("rightAfterSeconds", &VehicleRecovery::rightAfterSeconds);
    f.Field("stillSpeed", &VehicleRecovery::stillSpeed);
    f.Field("fallenBelow", &VehicleRecovery::fallenBelow);
    f.Field("liftAboveGround", &VehicleRecovery::liftAboveGround);
    f.Field("roadTag", &VehicleRecovery::roadTag);
  });
  Reflect::Component<FuelSystem>("FuelSystem", [](auto& f) {
    f.Field("startFuel", &FuelSystem::startFuel);
    f.Field("maxFuel", &FuelSystem::maxFuel);
    f.Field("fuelConsumptionRate", &FuelSystem::fuelConsumptionRate);
    f.Field("cash", &FuelSystem::cash);
    f.Field("IsFuelEnded", &FuelSystem::IsFuelEnded);
    f.Method("ReduceFuel", &FuelSystem::ReduceFuel);
    f.Method("BuyFuel", &FuelSystem::BuyFuel);
    f.Method("UpdateUI", &FuelSystem::UpdateUI);
  });

}

}  // namespace furrow
