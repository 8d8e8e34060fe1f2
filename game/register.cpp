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
#include "game/fieldwork/register_fieldwork.h"
#include "game/economy/register_economy.h"
#include "game/fieldwork/trigger_detector.h"
#include "game/flow/game_manager.h"
#include "game/flow/menu_art.h"
#include "game/flow/notification.h"
#include "game/flow/tutorial.h"
#include "game/persistence/saved_objects.h"
#include "game/platform/audio_controller.h"
#include "game/platform/chronel_handler.h"
#include "game/platform/metrion_script.h"
#include "game/persistence/picture_store.h"
#include "game/platform/privacy_policy.h"
#include "game/platform/platform_only.h"
#include "game/platform/promova_controller.h"
#include "game/platform/sound_bank.h"
#include "game/vehicles/engine_sound.h"
#include "game/vehicles/register.h"
#include "game/world/arrows.h"
#include "game/world/farm_art.h"
#include "game/world/hud_art.h"
#include "game/world/placement.h"
#include "game/world/vehicle_camera.h"

namespace furrow {

namespace {
void RegisterControlTypes() {
  Reflect::Component<InputController>("InputController", [](auto&) {});
  Reflect::Component<VehicleStandardInput>("VehicleStandardInput", [](auto& f) {
    f.Field("target", &VehicleStandardInput::target);
    f.Field("steerAxis", &VehicleStandardInput::steerAxis);
    f.Field("throttleAndBrakeAxis", &VehicleStandardInput::throttleAndBrakeAxis);
    f.Field("handbrakeAxis", &VehicleStandardInput::handbrakeAxis);
  });
}

void RegisterPlatformTypes() {
  Reflect::Component<ChronelHandler>("ChronelHandler", [](auto&) {});
  Reflect::Component<PromovaController>("PromovaController", [](auto& f) {
    f.Field("OnAdLoadedEvent", &PromovaController::OnAdLoadedEvent);
    f.Field("OnAdFailedToLoadEvent", &PromovaController::OnAdFailedToLoadEvent);
    f.Field("OnAdOpeningEvent", &PromovaController::OnAdOpeningEvent);
    f.Field("OnAdFailedToShowEvent", &PromovaController::OnAdFailedToShowEvent);
    f.Field("OnUserEarnedRewardEvent", &PromovaController::OnUserEarnedRewardEvent);
    f.Field("OnAdClosedEvent", &PromovaController::OnAdClosedEvent);
    f.Field("OnAdLeavingApplicationEvent", &PromovaController::OnAdLeavingApplicationEvent);
    f.Field("RewardedVideoNotAvaiablePanel", &PromovaController::RewardedVideoNotAvaiablePanel);
    f.Field("interstitialUnit", &PromovaController::interstitialUnit);
    f.Field("rewardedUnit", &PromovaController::rewardedUnit);
    f.Method("RequestAndLoadInterstitialAd", &PromovaController::RequestAndLoadInterstitialAd);
    f.Method("ShowInterstitialAd", &PromovaController::ShowInterstitialAd);
    f.Method("RequestAndLoadRewardedAd", &PromovaController::RequestAndLoadRewardedAd);
    f.Method("ShowRewardedAd", &PromovaController::ShowRewardedAd);
  });
  Reflect::Component<MetrionScript>("MetrionScript", [](auto&) {});
  Reflect::Component<PlatformOnly>("PlatformOnly", [](auto& f) { f.Field("desktop", &PlatformOnly::desktop); });
  Reflect::Component<PrivacyPolicy>("PrivacyPolicy", [](auto& f) { f.Method("OnClickAccept", &PrivacyPolicy::OnClickAccept); });
  Reflect::Component<data>("data", [](auto& f) {
    f.Field("ImageUrl", &data::ImageUrl);
    f.Field("target", &data::target);
    f.Method("fetchImage", &data::fetchImage);
  });
}

void RegisterWorldTypes() {
  Reflect::Component<DirectionalArrow>("DirectionalArrow", [](auto& f) {
    f.Field("target", &DirectionalArrow::target);
    f.Field("animator", &DirectionalArrow::animator);
    f.Field("hideWithin", &DirectionalArrow::hideWithin);
  });
  Reflect::Component<Arrow>("Arrow", [](auto& f) { f.Field("target", &Arrow::target); });
  RegisterPlacementTypes();
}
}  // namespace

void RegisterAll() {
  static bool attempted = false;
  static std::string failure;
  if (attempted) {
    if (!failure.empty()) throw RegistrationError(failure);
    return;
  }
  attempted = true;
  try {
    // The engine's types first: game components derive from them.
    RegisterPhysicsTypes();
    RegisterRenderTypes();
    RegisterUiTypes();
    RegisterAnimTypes();
    RegisterAudioTypes();
    // The game's art and sounds, reached by name from content.
    FarmArt::Register();
    SoundBank::Register();
    HudArt::Register();
    MenuArt::Register();
    // The game's types.
    RegisterControlTypes();
    RegisterTouchControlTypes();
    RegisterPlatformTypes();
    RegisterAudioControllerTypes();
    RegisterWorldTypes();
    RegisterVehicleCameraTypes();
    RegisterEngineSoundTypes();
    RegisterVehicleTypes();
    RegisterNotificationTypes();
    RegisterFlowTypes();
    RegisterPersistenceTypes();
    RegisterRelayTypes();
    RegisterFieldworkTypes();
    RegisterTutorialTypes();
    RegisterEconomyTypes();
  } catch (const RegistrationError& e) {
    failure = e.what();
    throw;
  }
}

}  // namespace furrow
