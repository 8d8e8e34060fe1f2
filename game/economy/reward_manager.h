// Rewarded-video offers: a button records which reward is pending and asks for a video (on a
// phone) or pays at once (elsewhere); the grant pays the pending reward once.
#pragma once

#include "engine/core/engine.h"

namespace furrow {

class Text;

class RewardManager : public Behaviour {
 public:
  enum class RewardType { None = 0, DoubleDailyReward = 1, DoubleLevelReward = 2, DoubleSpinWheelReward = 3, FreeCash = 4, Energy = 5 };

  static inline Ref<RewardManager> Instance;
  RewardType myRewardType = RewardType::None;

  void Awake() override;
  void Start() override;
  // Pays the pending reward. A second report without a new offer pressed pays nothing.
  void Reward();
};

class RewardedVideoManager : public Behaviour {
 public:
  void DoubleDailyRewardButtonClick();
  void DoubleLevelRewardButtonClick();
  void DoubleSpinWheelRewardButtonClick();
  void FreeCashRewardButtonClick();
  void EnergyRewardButtonClick();

  void DoubleDailyReward() { Offer(RewardManager::RewardType::DoubleDailyReward); }
  void DoubleLevelReward() { Offer(RewardManager::RewardType::DoubleLevelReward); }
  void DoubleSpinWheelReward() { Offer(RewardManager::RewardType::DoubleSpinWheelReward); }
  void FreeCashReward() { Offer(RewardManager::RewardType::FreeCash); }
  void EnergyReward() { Offer(RewardManager::RewardType::Energy); }

 private:
  void Offer(RewardManager::RewardType type);
  void Show();
};

// The free-cash payout: 100 cash and a display that counts up to the new total.
class FreeCoins : public Behaviour {
 public:
  static inline Ref<FreeCoins> Instance;
  Ref<GameObject> RewardPanel;
  Ref<Text> totalCash;
  void Awake() override;
  void ClaimReward();

 private:
  Routine CountUp(int from, int to);
};

// Registers the reward grants, the offers and the free cash with reflection.
void RegisterRewardTypes();

}  // namespace furrow
