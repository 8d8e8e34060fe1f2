/*
 * Holds a handle for each kind of ad and takes it through request, load and show against the ad
 * service. Interstitials have a second handle, so that the next one can load while the current one
 * is still on screen. Service callbacks come back as scene events on this controller. Requests do
 * nothing off phones, which leaves the handles empty there.
 */
#include "game/platform/promova_controller.h"

#include "engine/platform/settings_store.h"
#include "engine/reflect/registry.h"
#include "game/controls/singleton.h"

namespace furrow {

void PromovaController::Awake() { ClaimSingleInstance(Instance, this); }

void PromovaController::Start() {
  // Only the claimed instance initialises the service; a duplicate stops here.
  if (Instance.Get() != this) return;
  Ads::Service().Initialize(nullptr);
}

// An empty setting falls back to the given unit, so blanking an override restores it.
std::string PromovaController::Unit(const char* key, const std::string& fallback) const {
  std::string v = Settings().GetString(key);
  return v.empty() ? fallback : v;
}

AdCallbacks PromovaController::Callbacks() {
  // The service reports on the main thread; events go out only while this controller lives.
  Ref<PromovaController> self(this);
  // Builds a forwarder for one event from a pointer to member. The inner lambda copies self and ev
  // because it outlives this call, and it looks the controller up again on each callback, so one
  // that arrives after the controller is gone is dropped.
  auto raise = [self](SceneEvent<> PromovaController::*ev) {
    return [self, ev] {
      if (PromovaController* p = self.Get()) (p->*ev).Invoke();
    };
  };
  AdCallbacks cb;
  cb.loaded = raise(&PromovaController::OnAdLoadedEvent);
  cb.failedToLoad = raise(&PromovaController::OnAdFailedToLoadEvent);
  cb.opening = raise(&PromovaController::OnAdOpeningEvent);
  cb.failedToShow = raise(&PromovaController::OnAdFailedToShowEvent);
  cb.closed = raise(&PromovaController::OnAdClosedEvent);
  cb.leavingApplication = raise(&PromovaController::OnAdLeavingApplicationEvent);
  cb.earnedReward = raise(&PromovaController::OnUserEarnedRewardEvent);
  return cb;
}

void PromovaController::RequestAndLoadInterstitialAd() {
  if (!Ads::IsPhone()) return;
  // The request right after a show must not take the ad off the screen: the shown one is
  // kept until it closes, and only an ad not on screen is destroyed.
  if (interstitialAd && interstitialAd->IsShowing()) {
    // An older kept ad is destroyed before its slot is taken over.
    if (m_shownInterstitial && m_shownInterstitial != interstitialAd) m_shownInterstitial->Destroy();
    // The move leaves interstitialAd null, so the DestroyInterstitialAd call below finds nothing
    // and the ad on screen stays up. Without it the request would destroy that ad.
    m_shownInterstitial = std::move(interstitialAd);
  }
  DestroyInterstitialAd();
  interstitialAd = Ads::Service().Load(AdKind::Interstitial, Unit("AdUnit.Interstitial", interstitialUnit), Callbacks());
}

void PromovaController::ShowInterstitialAd() {
  if (!Ads::IsPhone()) return;
  // An ad still loading is skipped, not queued: the caller has to ask again.
  if (interstitialAd && interstitialAd->IsLoaded()) interstitialAd->Show();
}

void PromovaController::DestroyInterstitialAd() {
  if (interstitialAd) interstitialAd->Destroy();
  interstitialAd.reset();
}

void PromovaController::RequestAndLoadRewardedAd() {
  if (!Ads::IsPhone()) return;
  rewardedAd = Ads::Service().Load(AdKind::Rewarded, Unit("AdUnit.Rewarded", rewardedUnit), Callbacks());
}

void PromovaController::ShowRewardedAd() {
  if (!Ads::IsPhone()) return;
  if (rewardedAd) {
    rewardedAd->Show();
  } else if (GameObject* panel = RewardedVideoNotAvaiablePanel.Get()) {
    panel->SetActive(true);
  }
}

void PromovaController::RequestBannerAd() {
  if (!Ads::IsPhone()) return;
  DestroyBannerAd();
  bannerView = Ads::Service().Load(AdKind::Banner, Unit("AdUnit.Banner", bannerUnit), Callbacks());
}

void PromovaController::ShowBannerAd() {
  // No phone check is needed: the handle is filled by RequestBannerAd, which stops early off
  // phones.
  if (bannerView && bannerView->IsLoaded()) bannerView->Show();
}

// Hiding throws the banner away, so it takes a new RequestBannerAd before ShowBannerAd can show
// one.
void PromovaController::HideBannerAd() { DestroyBannerAd(); }

void PromovaController::DestroyBannerAd() {
  if (bannerView) bannerView->Destroy();
  bannerView.reset();
}

void PromovaController::RequestAndLoadRewardedInterstitialAd() {
  if (!Ads::IsPhone()) return;
  rewardedInterstitialAd = Ads::Service().Load(AdKind::RewardedInterstitial,
                                               Unit("AdUnit.RewardedInterstitial", rewardedInterstitialUnit), Callbacks());
}

void PromovaController::ShowRewardedInterstitialAd() {
  if (rewardedInterstitialAd && rewardedInterstitialAd->IsLoaded()) rewardedInterstitialAd->Show();
}

void RegisterPromovaControllerTypes() {
  // Only the interstitial and rewarded calls are registered by name; the banner and rewarded
  // interstitial ones are reached from C++.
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
}

}  // namespace furrow
