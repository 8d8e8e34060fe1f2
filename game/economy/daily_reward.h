// Daily prizes: a seven-day calendar of cash prizes, one claim per calendar day (local time),
// the next day of the calendar after each claim (wrapping after the seventh). The prize times
// the multiplier goes into "TotalCash"; a rewarded video sets the multiplier to 2.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "game/economy/date_time_extension.h"

namespace furrow {

class Text;
class Image;
class Button;

class DailyReward : public Behaviour {
 public:
  static inline Ref<DailyReward> Instance;

  std::vector<int> Prizes = {50, 100, 150, 200, 300, 400, 600};
  int multiplier = 1;
  bool isReadyToClaim = false;
  // One cell per calendar day: its background (tinted claimed / today / to come) and amount.
  std::vector<Ref<Image>> DayCells;
  std::vector<Ref<Text>> DayTexts;
  Ref<Button> ClaimButton;
  Ref<GameObject> DoubleButton;
  Ref<Text> StatusText;
  Ref<GameObject> Panel;
  Color claimedColor{0.35f, 0.35f, 0.35f, 1}, todayColor{0.3f, 0.69f, 0.31f, 1}, laterColor{0.23f, 0.51f, 0.77f, 1};

  void Awake() override;
  void Start() override;
  void Update() override;

  // The claim button: today's prize at the current multiplier.
  void Claim();
  // Adds today's prize times the multiplier to "TotalCash" and moves the calendar on; false
  // (nothing paid) when today's prize was already taken.
  bool ClaimPrize();
  void Redraw();
  void Open();
  void Close();

  // The calendar day (0-6) of the next prize.
  int Day() const;
  int TodaysPrize() const;
  // True when no prize was claimed on today's local date (or ever).
  static bool ReadyAt(DateTime now);

 private:
  float m_recheck = 0;
};

// Registers the daily prizes with reflection.
void RegisterDailyRewardTypes();

}  // namespace furrow
