// The game's single point of contact with the ad service: requests and shows interstitial
// and rewarded ads and forwards the service's callbacks to scene-bound events.
#pragma once

#include <memory>
#include <string>

#include "engine/core/delegate.h"
#include "engine/core/engine.h"
#include "game/platform/ad_service.h"

namespace furrow {

class PromovaController : public Behaviour {
 public:
  static inline Ref<PromovaController> Instance;

  std::shared_ptr<Ad> bannerView, interstitialAd, rewardedAd, rewardedInterstitialAd;
  SceneEvent<> OnAdLoadedEvent, OnAdFailedToLoadEvent, OnAdOpeningEvent, OnAdFailedToShowEvent,
      OnUserEarnedRewardEvent, OnAdClosedEvent, OnAdLeavingApplicationEvent;
  Ref<GameObject> RewardedVideoNotAvaiablePanel;
  // Unit identifiers; the settings store may override them ("AdUnit.Interstitial", ...).
  std::string interstitialUnit = "sim-interstitial";
  std::string rewardedUnit = "sim-rewarded";
  std::string bannerUnit = "sim-banner";
  std::string rewardedInterstitialUnit = "sim-rewarded-interstitial";

  void Awake() override;
  void Start() override;

  void RequestAndLoadInterstitialAd();
  void ShowInterstitialAd();
  void DestroyInterstitialAd();
  void RequestAndLoadRewardedAd();
  void ShowRewardedAd();
  void RequestBannerAd();
  void ShowBannerAd();
  void HideBannerAd();
  void DestroyBannerAd();
  void RequestAndLoadRewardedInterstitialAd();
  void ShowRewardedInterstitialAd();

 private:
  // The interstitial on screen while the next one loads; it closes on its own.
  std::shared_ptr<Ad> m_shownInterstitial;
  AdCallbacks Callbacks();
  std::string Unit(const char* key, const std::string& fallback) const;
};

// Registers PromovaController with reflection.
void RegisterPromovaControllerTypes();

}  // namespace furrow
