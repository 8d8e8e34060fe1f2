#include "game/register.h"

#include "engine/reflect/registry.h"
#include "game/controls/input_controller.h"
#include "game/controls/touch_controls.h"
#include "game/controls/vehicle_standard_input.h"
#include "game/fieldwork/trigger_detector.h"
#include "game/flow/game_manager.h"
#include "game/persistence/saved_objects.h"
#include "game/platform/audio_controller.h"
#include "game/platform/chronel_handler.h"
#include "game/platform/metrion_script.h"
#include "game/platform/promova_controller.h"
#include "game/vehicles/register.h"
#include "game/world/arrows.h"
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
  RegisterTouchControlTypes();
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
  RegisterAudioControllerTypes();
}

void RegisterWorldTypes() {
  Reflect::Component<DirectionalArrow>("DirectionalArrow", [](auto& f) {
    f.Field("target", &DirectionalArrow::target);
    f.Field("animator", &DirectionalArrow::animator);
  });
  Reflect::Component<Arrow>("Arrow", [](auto& f) { f.Field("target", &Arrow::target); });
}
}  // namespace

void RegisterGameTypes() {
  RegisterControlTypes();
  RegisterPlatformTypes();
  RegisterWorldTypes();
  RegisterVehicleTypes();
  RegisterVehicleCameraTypes();
  RegisterFlowTypes();
  RegisterPersistenceTypes();
  RegisterRelayTypes();
}

}  // namespace furrow
