/*
 * Completes a level, presses the complete panel's double-reward offer and reads the stored
 * TotalCash, to show that the doubling is paid one time. On a desktop the button pays within the
 * call; on the simulated phone the cash has to wait until the video has run. A direct call to
 * Reward(), or three more seconds of frames, then stands for a late second report.
 */
#include "../flow_fixture.h"
#include "game/economy/reward_manager.h"
#include "game/platform/ad_service.h"
#include "game/platform/promova_controller.h"

using namespace furrow;
using namespace furrow::test;

namespace {
// The complete panel's double-reward offer, as the gameplay scene wires it.
struct Offer {
  RewardManager* grants;
  RewardedVideoManager* offers;
};
Offer MakeOffer() {
  auto* services = new GameObject("Services");
  return {services->AddComponent<RewardManager>(), services->AddComponent<RewardedVideoManager>()};
}
}  // namespace

TEST_F(FlowTest, DoubleLevelRewardPaysAtOnceOnADesktop) {
  Build({{100, 1}, {100, 1}}, 2, 2);
  Offer o = MakeOffer();
  engine.Frame(0.02f);
  gm->CompleteLevel();
  ASSERT_EQ(settings.GetInt("TotalCash"), 200);
  // Completion has stored 200 and the offer pays twice that on top: 200 + 400 = 600.
  o.offers->DoubleLevelRewardButtonClick();
  EXPECT_EQ(settings.GetInt("TotalCash"), 600) << "200 x level 2 more";
  EXPECT_EQ(reward->text, "REWARD:   400");
  o.grants->Reward();
  EXPECT_EQ(settings.GetInt("TotalCash"), 600) << "a second report pays nothing";
}

TEST_F(FlowTest, DoubleLevelRewardOnAPhoneWaitsForTheVideoAndPaysOnce) {
  Ads::UseSimulatedPhone(0.2f, 1.0f);
  int shown = 0;
  Ads::SetPresenter({[&](const std::string&) { ++shown; }, [] {}});
  Build({{100, 1}}, 1, 1);
  auto* ads = (new GameObject("Ads"))->AddComponent<PromovaController>();
  Offer o = MakeOffer();
  engine.Frame(0.02f);
  ads->RequestAndLoadRewardedAd();
  Run(0.4f);
  gm->CompleteLevel();
  ASSERT_EQ(settings.GetInt("TotalCash"), 100);
  o.offers->DoubleLevelRewardButtonClick();
  EXPECT_EQ(shown, 1) << "the video plays";
  EXPECT_EQ(settings.GetInt("TotalCash"), 100) << "nothing before the video has been watched";
  // The video runs on real time even though the complete panel holds game time.
  for (int i = 0; i < 200 && settings.GetInt("TotalCash") == 100; ++i) engine.Frame(0.02f);
  EXPECT_EQ(settings.GetInt("TotalCash"), 300);
  Run(3.0f);
  EXPECT_EQ(settings.GetInt("TotalCash"), 300) << "paid once";
  // The presenter holds a reference to the local `shown`, so it is replaced before the test
  // returns.
  Ads::SetPresenter({});
  Ads::UseDesktop();
}
