/*
 * Checks delayed calls, ads and platform-dependent objects by stepping the engine in fixed frames
 * of 0.02 s. The ad backend is global: a test picks the simulated phone before it requests
 * anything, and teardown puts the desktop one back. On the simulated phone an ad is requested,
 * loads, is shown and closes, and the tests follow it through the controller's events and a
 * presenter that counts shows and hides. Stopped game time holds back a plain delay but not the
 * ads.
 */
#include <gtest/gtest.h>

#include "game/platform/ad_service.h"
#include "game/platform/chronel_handler.h"
#include "game/platform/platform_only.h"
#include "game/platform/promova_controller.h"

using namespace furrow;

namespace {
class Glue : public testing::Test {
 protected:
  void TearDown() override { Ads::UseDesktop(); }
  Engine engine;
  // Fifty frames make one second. Adding 0.5 before the cast rounds to the nearest frame, so 1.1 s
  // gives 55 frames even if the float product falls just short.
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 50 + 0.5f); ++i) engine.Frame(0.02f);
  }
};
}  // namespace

TEST_F(Glue, DelayHoldsWhileTimeIsStopped) {
  int calls = 0;
  ChronelHandler::DoDelay(1.0f, [&] { ++calls; });
  Time::set_timeScale(0);
  Run(3);
  EXPECT_EQ(calls, 0);
  Time::set_timeScale(1);
  // The 3 s spent stopped count for nothing, so the whole second is still to run; 1.1 s passes it
  // by five frames.
  Run(1.1f);
  EXPECT_EQ(calls, 1);
}

TEST_F(Glue, AdPacingRunsOnRealTime) {
  std::vector<std::string> order;
  Time::set_timeScale(0);
  ChronelHandler::LoadAdsAysnc(2.0f, [&] { order.push_back("ads"); }, [&] { order.push_back("after"); });
  Run(1.1f);
  // At 1.1 s only the first callback has run; by 3.1 s the second has followed, all with game time
  // stopped.
  EXPECT_EQ(order, (std::vector<std::string>{"ads"}));
  Run(2.0f);
  EXPECT_EQ(order, (std::vector<std::string>{"ads", "after"}));
}

TEST_F(Glue, DesktopRequestsAndShowsNothing) {
  auto* ads = (new GameObject("ads"))->AddComponent<PromovaController>();
  ads->RequestAndLoadInterstitialAd();
  ads->RequestAndLoadRewardedAd();
  EXPECT_EQ(ads->interstitialAd, nullptr);
  EXPECT_EQ(ads->rewardedAd, nullptr);
  ads->ShowRewardedAd();  // no panel, no ad: nothing happens
}

TEST_F(Glue, SimulatedPhoneAdsLoadShowRewardAndClose) {
  // An ad loads in 0.5 s and stays up for 1 s, so the runs of 0.6 s and 1.1 s below each pass one
  // of these times by 0.1 s.
  Ads::UseSimulatedPhone(0.5f, 1.0f);
  int shown = 0, hidden = 0;
  Ads::SetPresenter({[&](const std::string&) { ++shown; }, [&] { ++hidden; }});
  auto* ads = (new GameObject("ads"))->AddComponent<PromovaController>();
  int loaded = 0, rewarded = 0, closed = 0;
  ads->OnAdLoadedEvent.AddListener([&] { ++loaded; });
  ads->OnUserEarnedRewardEvent.AddListener([&] { ++rewarded; });
  ads->OnAdClosedEvent.AddListener([&] { ++closed; });
  ads->RequestAndLoadInterstitialAd();
  ads->ShowInterstitialAd();  // not loaded yet: skipped
  EXPECT_EQ(shown, 0);
  Run(0.6f);
  EXPECT_EQ(loaded, 1);
  ads->ShowInterstitialAd();
  EXPECT_EQ(shown, 1);
  Time::set_timeScale(0);  // ads run on real time
  Run(1.1f);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(rewarded, 0) << "an interstitial pays nothing";
  ads->RequestAndLoadRewardedAd();
  Run(0.6f);
  ads->ShowRewardedAd();
  Run(1.1f);
  EXPECT_EQ(rewarded, 1);
  EXPECT_EQ(hidden, 2);
  // The presenter's callbacks refer to locals of this test, so they must be dropped before the
  // locals go out of scope.
  Ads::SetPresenter({});
}

TEST_F(Glue, RewardedAdNotRequestedOpensThePanel) {
  Ads::UseSimulatedPhone();
  auto* ads = (new GameObject("ads"))->AddComponent<PromovaController>();
  auto* panel = new GameObject("panel");
  panel->SetActive(false);
  ads->RewardedVideoNotAvaiablePanel = Ref<GameObject>(panel);
  ads->ShowRewardedAd();
  EXPECT_TRUE(panel->activeSelf());
}

TEST_F(Glue, ANewInterstitialRequestLeavesTheShownOneOnScreenAndHidingDropsTheBanner) {
  Ads::UseSimulatedPhone(0.5f, 1.0f);
  int shown = 0, hidden = 0;
  Ads::SetPresenter({[&](const std::string&) { ++shown; }, [&] { ++hidden; }});
  auto* ads = (new GameObject("ads"))->AddComponent<PromovaController>();
  int closed = 0;
  ads->OnAdClosedEvent.AddListener([&] { ++closed; });
  ads->RequestAndLoadInterstitialAd();
  Run(0.6f);
  ads->ShowInterstitialAd();
  ads->RequestAndLoadInterstitialAd();  // as every placement does right after showing
  EXPECT_EQ(shown, 1);
  // The second ad finishes loading at 0.5 s while the first still has 0.4 s left at the end of
  // this run; the next 0.5 s takes the first past its end.
  Run(0.6f);
  EXPECT_EQ(hidden, 0) << "the shown ad stays on screen";
  Run(0.5f);
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(closed, 1);
  ASSERT_NE(ads->interstitialAd, nullptr);
  EXPECT_TRUE(ads->interstitialAd->IsLoaded()) << "and the next one is ready";
  ads->RequestBannerAd();
  ads->HideBannerAd();
  EXPECT_EQ(ads->bannerView, nullptr);
  ads->ShowBannerAd();  // nothing to show: nothing happens
  Ads::SetPresenter({});
}

TEST_F(Glue, DesktopOnlyThingsStayOffPhones) {
  for (bool phone : {false, true}) {
    SCOPED_TRACE(phone ? "phone" : "desktop");
    if (phone) Ads::UseSimulatedPhone();
    else Ads::UseDesktop();
    auto* hint = new GameObject("hint");
    // Inactive while the component is added and its flag set, so activating it below makes the
    // choice with the flag already in place.
    hint->SetActive(false);
    hint->AddComponent<PlatformOnly>()->desktop = true;
    auto* phoneOnly = new GameObject("phone only");
    phoneOnly->SetActive(false);
    phoneOnly->AddComponent<PlatformOnly>()->desktop = false;
    hint->SetActive(true);
    phoneOnly->SetActive(true);
    // No frame has run since activation: the object on the wrong platform must have switched
    // itself off within SetActive.
    EXPECT_EQ(hint->activeSelf(), !phone);
    EXPECT_EQ(phoneOnly->activeSelf(), phone);
  }
}
