// The fortune wheel: eight prize pieces, a spin that costs cash, turns for five seconds and
// stops on a piece chosen uniformly when it starts; the prize popup, its claim (gold doubled
// after a rewarded video), the pointer that shows the prize under it, and the offer countdown.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace furrow {

class Text;
class Image;
class Button;
struct Sprite;

class FortuneWheelManager : public Behaviour {
 public:
  enum class RewardEnum { None = 0, Gold = 1, Life = 2, Energy = 3, Gem1 = 4, Gem2 = 5, Gem3 = 6, Gem4 = 7, Money = 8 };

  struct PieceFeatures {
    static constexpr bool kIsRecord = true;
    RewardEnum rewardCategory = RewardEnum::None;
    Color backgroundColor = Color::white();
    std::shared_ptr<Sprite> backgroundSprite;
    std::shared_ptr<Sprite> rewardIcon;
    int rewardAmount = 0;
    std::shared_ptr<Sprite> confetiIcon;  // the confetti shown on claim
  };
  struct CategoryIcons {
    static constexpr bool kIsRecord = true;
    RewardEnum category = RewardEnum::None;
    std::shared_ptr<Sprite> rewardIcon;
  };

  static inline Ref<FortuneWheelManager> Instance;
  static inline Ref<FortuneWheelManager> _ins;
  // Uniform whole number in [lo, hi] (both included); tests may replace it.
  static std::function<int(int lo, int hi)> RandomRange;

  bool isStarted = false;
  std::array<float, 8> sectorsAngles{};
  float startAngle = 0;
  float finalAngle = 0;
  float currentLerpRotationTime = 0;
  Ref<Button> TurnButton;
  Ref<GameObject> popupPanel;
  Ref<GameObject> WheelParent;
  Ref<GameObject> PiecePrefab;
  Ref<Image> rewardImageHeader;
  Ref<Text> rewardTextHeader;
  Ref<Image> rewardImagePopup;
  Ref<Text> rewardTextPopup;
  Ref<Text> coinsDeltaText;
  Ref<Text> totalGoldText, totalEnergyText, totalLifeText, totalGem1Text, totalGem2Text, totalGem3Text, totalGem4Text,
      totalMoneyText;
  int turnCost = 50;
  int totalGold = 0, totalEnergy = 0, totalLife = 0, totalGem1 = 0, totalGem2 = 0, totalGem3 = 0, totalGem4 = 0,
      totalMoney = 0;
  int previousGold = 0, previousEnergy = 0, previousLife = 0, previousGem1 = 0, previousGem2 = 0, previousGem3 = 0,
      previousGem4 = 0, previousMoney = 0;
  int rewardIndex = -1;
  int randomChange = 0;
  bool firtsSpin = true;
  bool useCustomBackgrounds = false;
  std::vector<std::shared_ptr<Sprite>> CustomBackgrounds;
  std::vector<PieceFeatures> PiecesOfWheel;
  std::vector<CategoryIcons> categoryIcons;
  Ref<GameObject> confetiEffect;
  std::string goldString = "TotalCash", energyString = "totalEnergy", lifeString = "totalLife",
              moneyString = "totalMoney", gem1String = "totalGem1", gem2String = "totalGem2", gem3String = "totalGem3",
              gem4String = "totalGem4";
  int value = 1;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void TurnWheel();
  void ClaimReward();
  // The piece won at a resting angle (whole degrees), or -1.
  static int RewardIndexForAngle(int angle);
  // Piece i's wheel angle is 45 * i; the spin lands on these.
  float WheelAngle() const { return m_angle; }

 private:
  struct Counter {
    int FortuneWheelManager::*total;
    int FortuneWheelManager::*previous;
    Ref<Text> FortuneWheelManager::*text;
    std::string FortuneWheelManager::*key;
    int fallback;
  };
  static const std::array<Counter, 8>& Counters();
  void LoadCounters();
  void BuildWheel();
  void Award();
  void SetRotation(float z);
  void FollowStoredCash();
  Routine CountUp();
  Routine OpenPopup();
  float m_angle = 0;
  uint64_t m_countUp = 0;
};

// One piece of the wheel.
class PieceObject : public Behaviour {
 public:
  Ref<Image> backgroundImage;
  Ref<Image> rewardIcon;
  Ref<Text> rewardAmount;
  FortuneWheelManager::RewardEnum rewardCategory = FortuneWheelManager::RewardEnum::None;
  int index = 0;
  void SetValues(int pieceNo);
};

// The pointer at the rim: flaps as a piece passes and shows the prize under it.
class Stopper : public Behaviour {
 public:
  Ref<Component> anim;
  void Update() override;
  bool isPlay = false;

 private:
  int m_lastPiece = -1;
  float m_flap = 0;
};

// The wheel offer's countdown: the offer is open again `time` minutes after it was used.
class SpinWheelTimed : public Behaviour {
 public:
  Ref<Text> txt_timer;
  Ref<GameObject> RewardButton;
  double time = 60;
  void Start() override;
  void GetReward();

 private:
  Routine Countdown();
  uint64_t m_routine = 0;
};

// Registers the fortune wheel, its pieces, pointer and offer countdown with reflection.
void RegisterFortuneWheelTypes();

}  // namespace furrow
