/*
 * Checks the fortune wheel, the timed offer, the free cash, the daily prize and the energy reward,
 * mostly through the balances they leave in the settings. Wheel results are made repeatable by
 * replacing the static RandomRange with a queue of draws, and hours or days pass by moving the
 * test's wall clock apart from the frames. Video offers start at a button on RewardedVideoManager,
 * and the grant comes at once on a desktop or after the video on the simulated phone. A repeated
 * report must find nothing left to pay.
 */
#include <deque>

#include "economy_fixture.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/economy/daily_reward.h"
#include "game/economy/energy.h"
#include "game/economy/fortune_wheel.h"
#include "game/economy/reward_manager.h"
#include "game/platform/ad_service.h"
#include "game/platform/promova_controller.h"

using namespace furrow;
using namespace furrow::test;
using RE = FortuneWheelManager::RewardEnum;

namespace {
class WheelTest : public EconomyTest {
 protected:
  FortuneWheelManager* wheel = nullptr;
  GameObject* popup = nullptr;
  std::deque<int> draws;  // the random numbers the next spins take, in order
  std::function<int(int, int)> saved;

  void SetUp() override {
    EconomyTest::SetUp();
    saved = FortuneWheelManager::RandomRange;
    // Hands out the queued draws in order and falls back to the low bound once they run out. The
    // range check, with both ends allowed, fails a test whose queued number does not fit the
    // request that takes it. The function captures this fixture, so TearDown has to put the saved
    // one back.
    FortuneWheelManager::RandomRange = [this](int lo, int hi) {
      if (draws.empty()) return lo;
      int v = draws.front();
      draws.pop_front();
      EXPECT_GE(v, lo);
      EXPECT_LE(v, hi);
      return v;
    };
  }
  void TearDown() override {
    FortuneWheelManager::RandomRange = saved;
    EconomyTest::TearDown();
  }
  void Make(int cost = 50) {
    auto* root = Obj("Wheel");
    root->SetActive(false);
    wheel = root->AddComponent<FortuneWheelManager>();
    wheel->turnCost = cost;
    wheel->TurnButton = Ref<Button>(Obj("Spin")->AddComponent<Button>());
    popup = Obj("Popup");
    popup->SetActive(false);
    wheel->popupPanel = Ref<GameObject>(popup);
    wheel->WheelParent = Ref<GameObject>(Obj("Pieces"));
    wheel->totalGoldText = Ref<Text>(Obj("Gold")->AddComponent<Text>());
    // Piece i: gold 100 * (i + 1), except piece 3, which is three of gem 1.
    for (int i = 0; i < 8; ++i) {
      FortuneWheelManager::PieceFeatures f;
      f.rewardCategory = i == 3 ? RE::Gem1 : RE::Gold;
      f.rewardAmount = i == 3 ? 3 : 100 * (i + 1);
      wheel->PiecesOfWheel.push_back(f);
    }
    root->SetActive(true);
    Run(0.6f);
  }
  // Spins to stop index s (easing 0, five full turns) and waits for the popup.
  void Spin(int s) {
    draws = {0, 5, s};
    wheel->TurnWheel();
    // Longer than the five-second spin, so the popup is open and rewardIndex is final on return.
    Run(5.3f);
  }
};
}  // namespace

TEST_F(WheelTest, FreshInstallStartsWithAHundredAndStoresEveryCounter) {
  Make();
  EXPECT_EQ(settings.GetInt("TotalCash"), 100);
  for (const char* k : {"totalEnergy", "totalLife", "totalMoney", "totalGem1", "totalGem4"}) EXPECT_TRUE(settings.HasKey(k)) << k;
  EXPECT_EQ(wheel->totalGoldText->text, "100");
}

TEST_F(WheelTest, StopIndexPicksThePieceAndTheSpinTakesFiveSeconds) {
  // Pieces sit 45 degrees apart: -315 and 0 are stopping angles, while -30 falls between two of
  // them and gives -1 for no piece.
  EXPECT_EQ(FortuneWheelManager::RewardIndexForAngle(-315), 5);
  EXPECT_EQ(FortuneWheelManager::RewardIndexForAngle(0), 6);
  EXPECT_EQ(FortuneWheelManager::RewardIndexForAngle(-30), -1);
  settings.SetInt("TotalCash", 1000);
  Make();
  // Every stop index wins piece (5 - s) mod 8, so each piece has the same chance.
  for (int s = 0; s < 8; ++s) {
    // Easing runs through 0 to 2 and the turns through 5 to 7, to show that neither changes where
    // the wheel stops.
    draws = {s % 3, 5 + s % 3, s};
    wheel->TurnWheel();
    EXPECT_TRUE(wheel->isStarted);
    Run(4.9f);
    EXPECT_TRUE(wheel->isStarted) << "still turning just before five seconds";
    Run(0.3f);
    EXPECT_FALSE(wheel->isStarted);
    // C++ keeps the sign in %, hence the added 8: stop index 6 gives -1, then 7, so piece 7 wins.
    EXPECT_EQ(wheel->rewardIndex, ((5 - s) % 8 + 8) % 8) << "stop index " << s;
    EXPECT_EQ(std::fmod(wheel->WheelAngle(), 45.0f), 0.0f) << "lands exactly on a piece";
    EXPECT_TRUE(popup->activeSelf());
    wheel->ClaimReward();
  }
}

TEST_F(WheelTest, TooLittleCashKeepsTheButtonOff) {
  settings.SetInt("TotalCash", 40);
  Make(50);
  EXPECT_FALSE(wheel->TurnButton->interactable());
  // Called directly, past the disabled button, so TurnWheel itself has to refuse a spin that costs
  // 50 with 40 in hand.
  wheel->TurnWheel();
  EXPECT_FALSE(wheel->isStarted);
  EXPECT_EQ(settings.GetInt("TotalCash"), 40);
}

TEST_F(WheelTest, DoubledClaimsDoubleGoldOnlyAndPayOnce) {
  settings.SetInt("TotalCash", 1000);
  Make(50);
  RewardManager* grants = Obj("Grants")->AddComponent<RewardManager>();
  auto* offers = Obj("Offers")->AddComponent<RewardedVideoManager>();
  engine.Frame(0.02f);
  Spin(4);  // piece 1: gold 200
  ASSERT_EQ(wheel->rewardIndex, 1);
  offers->DoubleSpinWheelRewardButtonClick();  // a desktop pays at once
  Run(0.6f);
  // Stop index 4 wins piece 5 - 4 = 1. Its 200 is doubled after the cost of 50 has been taken.
  EXPECT_EQ(settings.GetInt("TotalCash"), 1000 - 50 + 400);
  grants->Reward();  // a second report without a new offer
  Run(0.6f);
  EXPECT_EQ(settings.GetInt("TotalCash"), 1350) << "paid once";
  Spin(2);  // piece 3: three of gem 1, not doubled
  // Sets the doubling by hand, without an offer. The gems stay at 3, so the factor does not reach
  // them, and the second claim adds nothing.
  wheel->value = 2;
  wheel->ClaimReward();
  wheel->ClaimReward();
  Run(0.6f);
  EXPECT_EQ(settings.GetInt("totalGem1"), 3);
}

TEST_F(WheelTest, OfferCountdownFollowsTheWallClock) {
  auto* offer = Obj("Offer");
  offer->SetActive(false);
  auto* timed = offer->AddComponent<SpinWheelTimed>();
  auto* button = Obj("OfferButton");
  button->AddComponent<Button>();
  timed->RewardButton = Ref<GameObject>(button);
  timed->txt_timer = Ref<Text>(Obj("Timer")->AddComponent<Text>());
  timed->time = 60;
  offer->SetActive(true);
  engine.Frame(0.02f);
  EXPECT_EQ(timed->txt_timer->text, "PLAY NOW");
  timed->GetReward();
  // Advance counts minutes, so this is one second of wall clock. The frames run afterwards let the
  // text catch up, to one second short of the 60 minutes set above.
  Advance(1.0 / 60);
  Run(1.05f);
  EXPECT_EQ(timed->txt_timer->text, "00:59:59");
  EXPECT_FALSE(button->GetComponent<Button>()->interactable());
  Advance(60);  // the game closed in between, or it kept running: the hour is over
  Run(2.1f);
  EXPECT_EQ(timed->txt_timer->text, "PLAY NOW");
  EXPECT_TRUE(button->GetComponent<Button>()->interactable());
}

namespace {
class RewardTest : public EconomyTest {
 protected:
  RewardManager* grants = nullptr;
  RewardedVideoManager* offers = nullptr;
  DailyReward* daily = nullptr;
  void Make() {
    grants = Obj("Grants")->AddComponent<RewardManager>();
    offers = Obj("Offers")->AddComponent<RewardedVideoManager>();
    auto* coins = Obj("Coins")->AddComponent<FreeCoins>();
    coins->totalCash = Ref<Text>(Obj("CoinsText")->AddComponent<Text>());
    daily = Obj("Daily")->AddComponent<DailyReward>();
    daily->ClaimButton = Ref<Button>(Obj("Claim")->AddComponent<Button>());
    engine.Frame(0.02f);
  }
};
}  // namespace

TEST_F(RewardTest, FreeCashPaysAtOnceOnADesktopAndCountsUp) {
  settings.SetInt("TotalCash", 400);
  Make();
  offers->FreeCashRewardButtonClick();
  EXPECT_EQ(settings.GetInt("TotalCash"), 500);
  engine.Frame(0.02f);
  EXPECT_EQ(FreeCoins::Instance->totalCash->text, "100") << "the display starts at 100";
  Run(0.6f);
  EXPECT_EQ(FreeCoins::Instance->totalCash->text, "500");
  grants->Reward();
  EXPECT_EQ(settings.GetInt("TotalCash"), 500) << "no new offer pressed: nothing more";
}

TEST_F(RewardTest, DailyPrizeOncePerDayAndDoubledByAVideo) {
  settings.SetInt("TotalCash", 0);
  daily = nullptr;
  Make();
  // Set after waking and read at the claim: 50 doubled gives 100, and the next day's 80 brings the
  // balance to 180.
  daily->Prizes = {50, 80};
  EXPECT_TRUE(daily->isReadyToClaim);
  offers->DoubleDailyRewardButtonClick();
  EXPECT_EQ(settings.GetInt("TotalCash"), 100) << "a prize of 50, doubled";
  EXPECT_FALSE(daily->isReadyToClaim);
  EXPECT_EQ(daily->multiplier, 1) << "the multiplier served one claim";
  daily->Claim();
  offers->DoubleDailyRewardButtonClick();
  EXPECT_EQ(settings.GetInt("TotalCash"), 100) << "refused twice a day";
  EXPECT_FALSE(daily->ClaimButton->interactable());
  Advance(24 * 60);
  Run(1.1f);
  EXPECT_TRUE(daily->isReadyToClaim) << "the next day turned while the menu was open";
  daily->Claim();
  EXPECT_EQ(settings.GetInt("TotalCash"), 180);
  // Three days back puts the clock before the day of the last claim; a check for a merely
  // different day would wrongly call that ready.
  Advance(-3 * 24 * 60);
  EXPECT_FALSE(DailyReward::ReadyAt(now)) << "a clock set back waits for the day after the last claim";
}

TEST_F(RewardTest, EnergyRewardAddsAUnitAndHidesTheOffer) {
  auto* bar = Obj("EnergyBar");
  auto* energy = bar->AddComponent<Energy>();
  energy->energyText = Ref<Text>(Obj("Count")->AddComponent<Text>());
  // Nothing here hands this panel to a component, so hiding it depends on the reward code finding
  // it for itself.
  auto* panel = Obj("EnergyPanel");
  Make();
  Run(0.6f);
  offers->EnergyRewardButtonClick();
  Run(0.6f);
  EXPECT_EQ(energy->energyText->text, "10") << "a full meter stays at ten";
  EXPECT_FALSE(panel->activeSelf());
  // From a full 10, three units used and one rewarded leave 8.
  for (int i = 0; i < 3; ++i) energy->ConsumeEnergy();
  offers->EnergyRewardButtonClick();
  Run(0.6f);
  EXPECT_EQ(energy->energyText->text, "8");
}

TEST_F(RewardTest, OnAPhoneTheOfferWaitsForTheVideo) {
  Ads::UseSimulatedPhone(0.2f, 0.5f);
  settings.SetInt("TotalCash", 0);
  auto* ads = Obj("Ads")->AddComponent<PromovaController>();
  Make();
  ads->RequestAndLoadRewardedAd();
  Run(0.5f);
  offers->FreeCashRewardButtonClick();
  EXPECT_EQ(settings.GetInt("TotalCash"), 0) << "nothing until the video has played";
  Run(1.0f);
  EXPECT_EQ(settings.GetInt("TotalCash"), 100);
  Run(2.0f);
  EXPECT_EQ(settings.GetInt("TotalCash"), 100) << "paid once";
  // The ad mode is static and would outlast this test, so the desktop is put back.
  Ads::UseDesktop();
}
