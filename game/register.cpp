/*
 * Runs the registration functions of the engine, the game's art and sounds, and the game's
 * components in one fixed order. Control passes straight down the list inside a single try block,
 * so the first RegistrationError stops everything after it. Two function-local statics carry the
 * outcome between calls: whether a run was attempted, and the text of its failure. A repeated call
 * therefore either returns at once or throws the same failure again, without registering anything.
 */
#include "game/register.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/audio/audio_components.h"
#include "engine/physics/physics_types.h"
#include "engine/reflect/registry.h"
#include "engine/render/render_types.h"
#include "engine/ui/ui_types.h"
#include "game/controls/input_controller.h"
#include "game/controls/touch_controls.h"
#include "game/controls/vehicle_standard_input.h"
#include "game/economy/daily_reward.h"
#include "game/economy/energy.h"
#include "game/economy/fortune_wheel.h"
#include "game/economy/reward_manager.h"
#include "game/economy/store_manager_advance.h"
#include "game/fieldwork/autopilot_offer.h"
#include "game/fieldwork/fields_manager.h"
#include "game/fieldwork/hitching.h"
#include "game/fieldwork/implement_sounds.h"
#include "game/fieldwork/implements.h"
#include "game/fieldwork/main_tile.h"
#include "game/fieldwork/surface_painting.h"
#include "game/fieldwork/trigger_detector.h"
#include "game/flow/autopilot_button.h"
#include "game/flow/finish_point.h"
#include "game/flow/game_manager.h"
#include "game/flow/load_scene.h"
#include "game/flow/menu_art.h"
#include "game/flow/menu_manager.h"
#include "game/flow/notification.h"
#include "game/flow/panel_switch.h"
#include "game/flow/quality_setting.h"
#include "game/flow/scene_link.h"
#include "game/flow/stuck_help.h"
#include "game/flow/tutorial.h"
#include "game/hauling/carriers.h"
#include "game/hauling/stock_manager.h"
#include "game/persistence/picture_store.h"
#include "game/persistence/saved_objects.h"
#include "game/platform/audio_controller.h"
#include "game/platform/chronel_handler.h"
#include "game/platform/metrion_script.h"
#include "game/platform/platform_only.h"
#include "game/platform/privacy_policy.h"
#include "game/platform/promova_controller.h"
#include "game/platform/sound_bank.h"
#include "game/vehicles/driver_art.h"
#include "game/vehicles/driver_controller.h"
#include "game/vehicles/engine_sound.h"
#include "game/vehicles/fuel_gauge.h"
#include "game/vehicles/fuel_system.h"
#include "game/vehicles/harvester_controller.h"
#include "game/vehicles/skid_creator.h"
#include "game/vehicles/tractor_controller.h"
#include "game/vehicles/vehicle_controller.h"
#include "game/vehicles/vehicle_recovery.h"
#include "game/vehicles/vx_trailler.h"
#include "game/vehicles/vx_wheel_collider.h"
#include "game/world/ambient_art.h"
#include "game/world/ambient_movers.h"
#include "game/world/ambient_text.h"
#include "game/world/arrows.h"
#include "game/world/autopilot.h"
#include "game/world/autopilot_route.h"
#include "game/world/environment.h"
#include "game/world/farm_art.h"
#include "game/world/harvester_art.h"
#include "game/world/hud_art.h"
#include "game/world/minimap.h"
#include "game/world/minimap_art.h"
#include "game/world/placement.h"
#include "game/world/vehicle_camera.h"

namespace furrow {

// Call this before loading content that names components, meshes, materials or clips, since those
// names are filled in here. The order of the calls is part of the contract: a class must find its
// base already registered, so moving a line up past the one that registers its base makes start-up
// throw.
void RegisterAll() {
  static bool attempted = false;
  // Empty as long as no RegistrationError has been caught; otherwise the message that later calls
  // throw again.
  static std::string failure;
  if (attempted) {
    // Repeating the failure stops a later caller, such as the next test fixture, from carrying on
    // with a half-filled registry as if all were well.
    if (!failure.empty()) throw RegistrationError(failure);
    return;
  }
  // Set before the work begins, so a run that throws is not tried again. A second run would meet
  // the types registered before the failure, report those as duplicates and hide the first cause.
  attempted = true;
  try {
    // The engine's types first: game components derive from them.
    RegisterPhysicsTypes();
    // The engine groups stand ahead of the game's because components such as DriverController and
    // FuelGauge derive from engine classes.
    RegisterRenderTypes();
    RegisterUiTypes();
    RegisterAnimTypes();
    RegisterAudioTypes();
    // The game's art and sounds, reached by name from content.
    FarmArt::Register();
    HarvesterArt::Register();
    // The TyreTrack material is made here as a copy of the skid marks' default material with its
    // own texture. If a CabSteeringWheel mesh is already present, the mesh and material are left
    // as they are.
    DriverArt::Register();
    SoundBank::Register();
    HudArt::Register();
    MiniMapArt::Register();
    MenuArt::Register();
    ImplementSounds::Register();
    AmbientArt::Register();
    // The game's types, each registered by the file of its class; bases before the classes
    // derived from them.
    RegisterInputControllerTypes();
    RegisterVehicleStandardInputTypes();
    RegisterTouchControlTypes();
    RegisterChronelHandlerTypes();
    RegisterPromovaControllerTypes();
    RegisterMetrionScriptTypes();
    RegisterPlatformOnlyTypes();
    RegisterPrivacyPolicyTypes();
    RegisterPictureStoreTypes();
    RegisterAudioControllerTypes();
    RegisterArrowTypes();
    RegisterMiniMapTypes();
    RegisterPlacementTypes();
    RegisterVehicleCameraTypes();
    RegisterAmbientMoverTypes();
    RegisterAmbientTextTypes();
    RegisterEnvironmentTypes();
    RegisterEngineSoundTypes();
    RegisterVehicleControllerTypes();
    RegisterTractorControllerTypes();
    RegisterHarvesterControllerTypes();
    // FuelGauge can come before FuelSystem: it derives from Behaviour and holds its tank as a
    // plain Component reference, so the rule about bases sets no order between the two.
    RegisterFuelGaugeTypes();
    RegisterVehicleRecoveryTypes();
    // Registers the IKPointsClass record along with the component that holds it.
    RegisterDriverControllerTypes();
    RegisterSkidCreatorTypes();
    RegisterStuckHelpTypes();
    RegisterFuelSystemTypes();
    RegisterNotificationTypes();
    RegisterGameManagerTypes();
    RegisterFinishPointTypes();
    RegisterSceneLinkTypes();
    RegisterPanelSwitchTypes();
    RegisterQualitySettingTypes();
    RegisterMenuManagerTypes();
    RegisterLoadSceneTypes();
    RegisterPersistenceTypes();
    RegisterRelayTypes();
    RegisterWheelColliderTypes();
    RegisterTraillerTypes();
    RegisterHitchingTypes();
    RegisterTileTypes();
    RegisterFieldTypes();
    RegisterPaintingTypes();
    RegisterImplementTypes();
    RegisterAutopilotTypes();
    RegisterAutopilotRouteTypes();
    RegisterAutopilotOfferTypes();
    RegisterAutopilotButtonTypes();
    RegisterCarrierTypes();
    RegisterStockTypes();
    RegisterTutorialTypes();
    RegisterEnergyTypes();
    RegisterStoreTypes();
    RegisterFortuneWheelTypes();
    RegisterRewardTypes();
    // A new type's call belongs in this list once, below the call for its base class; naming the
    // same type twice throws.
    RegisterDailyRewardTypes();
  } catch (const RegistrationError& e) {
    // Keeps only the text, from which later calls build a fresh RegistrationError, while the first
    // caller gets the original exception.
    failure = e.what();
    throw;
  }
}

}  // namespace furrow
