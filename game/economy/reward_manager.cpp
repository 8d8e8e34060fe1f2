/*
 * Carries a rewarded offer from button press to payout through one shared slot,
 * RewardManager::myRewardType. A click handler fills the slot through Offer and then calls Show,
 * which either starts an ad, whose earned-reward event later calls Reward, or calls Reward
 * straight away. Reward empties the slot and hands the payout to the daily prize, the level
 * controller, the wheel, the free cash or the energy. Those targets are reached through their
 * Instance or by name, and a missing one is skipped.
 */
#include "game/economy/reward_manager.h"

#include <cmath>

#include "engine/platform/settings_store.h"
#include "engine/reflect/registry.h"
#include "engine/ui/text.h"
#include "game/economy/daily_reward.h"
#include "game/economy/energy.h"
#include "game/economy/fortune_wheel.h"
#include "game/economy/scene_calls.h"
#include "game/platform/ad_service.h"
#include "game/platform/analytics.h"
#include "game/platform/promova_controller.h"

namespace furrow {

void RewardManager::Awake() { Instance = Ref<RewardManager>(this); }

void RewardManager::Start() {
  Instance = Ref<RewardManager>(this);
  // An offer left pending does not survive into a newly started manager.
  myRewardType = RewardType::None;
  // The ad glue outlives scenes: its earned-reward event goes to whichever grant is live.
  static Ref<PromovaController> wired;
  // `wired` remembers which ad controller already has the listener, so starting another scene with
  // the same controller does not add a second one. The listener captures nothing and looks up
  // Instance when the event fires, so it does not hold on to the manager that added it.
  PromovaController* ads = PromovaController::Instance.Get();
  if (ads && wired.Get() != ads) {
    wired = Ref<PromovaController>(ads);
    ads->OnUserEarnedRewardEvent.AddListener([] {
      if (RewardManager* r = RewardManager::Instance.Get()) r->Reward();
    });
  }
}

void RewardManager::Reward() {
  // Copied out first, because the slot is cleared before the switch reads the type.
  RewardType type = myRewardType;
  // Each offer pays once: the pending reward is spent by its payout.
  myRewardType = RewardType::None;
  switch (type) {
    case RewardType::DoubleDailyReward:
      // A prize that is not ready pays nothing, yet the offer is still used up.
      if (DailyReward* d = DailyReward::Instance.Get(); d && d->isReadyToClaim) {
        // The multiplier has to be in place before ClaimPrize runs, and the flag has to drop
        // before Redraw so that the panel is drawn as claimed.
        d->multiplier = 2;
        d->ClaimPrize();
        d->isReadyToClaim = false;
        d->Redraw();
        Analytics::LogEvent("REWARDED_VIDEO_SUCCESSFUL", "DOUBLEDAILY_REWARD", 1);
      }
      break;
    case RewardType::DoubleLevelReward:
      CallLevelController("DoubleReward");
      break;
    case RewardType::DoubleSpinWheelReward:
      if (FortuneWheelManager* w = FortuneWheelManager::Instance.Get()) {
        w->value = 2;
        w->ClaimReward();
        Analytics::LogEvent("REWARDED_VIDEO_SUCCESSFUL", "DOUBLESPINWHEEL_REWARD", 1);
      }
      break;
    case RewardType::FreeCash:
      if (FreeCoins* f = FreeCoins::Instance.Get()) {
        f->ClaimReward();
        Analytics::LogEvent("REWARDED_VIDEO_SUCCESSFUL", "FREECASH_REWARD", 1);
      }
      break;
    case RewardType::Energy: {
      // These steps run in order: game time returns to normal speed, the panel closes, the energy
      // is added, and only then is the scene notified, so it can see the new amount.
      Time::set_timeScale(1);
      if (GameObject* p = GameObject::Find("EnergyPanel")) p->SetActive(false);
      if (Energy* e = Energy::Instance.Get()) e->GainEnergy();
      Energy::NotifyScene();
      Analytics::LogEvent("REWARDED_VIDEO_SUCCESSFUL", "ENERGY_REWARD", 1);
      break;
    }
    case RewardType::None:
      break;
  }
  // Runs after each call, even one that paid nothing, so that a phone has a next video on the way.
  if (Ads::IsPhone())
    if (PromovaController* ads = PromovaController::Instance.Get()) ads->RequestAndLoadRewardedAd();
}

// There is one slot, so a later offer replaces an earlier one that has not paid yet.
void RewardedVideoManager::Offer(RewardManager::RewardType type) {
  if (RewardManager* r = RewardManager::Instance.Get()) r->myRewardType = type;
}

void RewardedVideoManager::Show() {
  if (Ads::IsPhone()) {
    if (PromovaController* ads = PromovaController::Instance.Get()) ads->ShowRewardedAd();
  } else if (RewardManager* r = RewardManager::Instance.Get()) {
    r->Reward();
  }
}

// The offer has to come before Show: away from a phone Show pays at once, and with the order
// reversed Reward would find None. The four handlers below follow the same order.
void RewardedVideoManager::DoubleDailyRewardButtonClick() {
  DoubleDailyReward();
  Show();
}
void RewardedVideoManager::DoubleLevelRewardButtonClick() {
  DoubleLevelReward();
  Show();
}
void RewardedVideoManager::DoubleSpinWheelRewardButtonClick() {
  DoubleSpinWheelReward();
  Show();
}
void RewardedVideoManager::FreeCashRewardButtonClick() {
  FreeCashReward();
  Show();
}
void RewardedVideoManager::EnergyRewardButtonClick() {
  EnergyReward();
  Show();
}

void FreeCoins::Awake() { Instance = Ref<FreeCoins>(this); }

// The new total is stored before the animation starts, so a count-up cut short loses no cash.
void FreeCoins::ClaimReward() {
  if (GameObject* p = RewardPanel.Get()) p->SetActive(true);
  int total = Settings().GetInt("TotalCash") + 100;
  Settings().SetInt("TotalCash", total);
  StartCoroutine(CountUp(100, total));
}

// Moves linearly from `from` to `to` in half a second: from 100 to 500, at t = 0.25 the factor is
// 0.5 and 300 shows. The loop ends before the factor reaches 1, so the last line writes the exact
// total.
Routine FreeCoins::CountUp(int from, int to) {
  float t = 0;
  while (t < 0.5f) {
    co_await WaitForEndOfFrame();
    if (Text* x = totalCash.Get())
      x->text = std::to_string(static_cast<long long>(std::floor(from + (to - from) * std::min(1.0f, 2.0f * t))));
    t += Time::deltaTime();
  }
  if (Text* x = totalCash.Get()) x->text = std::to_string(to);
}

// Lists the same names and members for these three classes as RegisterEconomyTypes, so a change to
// one list belongs in the other too.
void RegisterRewardTypes() {
  Reflect::Component<RewardManager>("RewardManager", [](auto& f) { f.Method("Reward", &RewardManager::Reward); });
  Reflect::Component<RewardedVideoManager>("RewardedVideoManager", [](auto& f) {
    f.Method("DoubleDailyRewardButtonClick", &RewardedVideoManager::DoubleDailyRewardButtonClick);
    f.Method("DoubleLevelRewardButtonClick", &RewardedVideoManager::DoubleLevelRewardButtonClick);
    f.Method("DoubleSpinWheelRewardButtonClick", &RewardedVideoManager::DoubleSpinWheelRewardButtonClick);
    f.Method("FreeCashRewardButtonClick", &RewardedVideoManager::FreeCashRewardButtonClick);
    f.Method("EnergyRewardButtonClick", &RewardedVideoManager::EnergyRewardButtonClick);
  });
  Reflect::Component<FreeCoins>("FreeCoins", [](auto& f) {
    f.Field("RewardPanel", &FreeCoins::RewardPanel);
    f.Field("totalCash", &FreeCoins::totalCash);
    f.Method("ClaimReward", &FreeCoins::ClaimReward);
  });
}

}  // namespace furrow
