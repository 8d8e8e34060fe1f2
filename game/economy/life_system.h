// A regenerating counter that stores one moment only: the time at which the count stood at
// zero. The count at any moment follows from the clock, also across a closed game.
#pragma once

#include "game/economy/date_time_extension.h"

namespace furrow {

class LifeSystem {
 public:
  // Full as of now (or as of `serverDate`).
  LifeSystem(int totalLife, TimeSpan generateTime);
  LifeSystem(int totalLife, TimeSpan generateTime, DateTime serverDate);

  // min(maximum, trunc(minutes since last use / minutes per unit)); negative before the last use.
  int CurrentRemainingLifes(DateTime baseDate) const;
  int CurrentRemainingLifes() const { return CurrentRemainingLifes(WallClock::Now()); }
  // Time until the next unit; zero at a full meter.
  TimeSpan RemainingTime(DateTime serverDate) const;
  TimeSpan RemainingTime() const { return RemainingTime(WallClock::Now()); }
  // Spends `number` units unless the count is exactly 0 (then false and nothing changes).
  bool ConsumeLife(int number, DateTime serverDate);
  bool ConsumeLife(int number) { return ConsumeLife(number, WallClock::Now()); }
  void GainLife(int number);
  void ReduceTime(TimeSpan time);
  DateTime DateToFull(bool isNegative, DateTime baseDate) const;
  DateTime DateToFull(bool isNegative) const { return DateToFull(isNegative, WallClock::Now()); }

  void SetLastUsedDate(DateTime lastused) { lifeLastUsedDate = lastused; }
  TimeSpan GetRegenerateTime() const { return lifeRegenerateTime; }
  int GetTotalLifes() const { return lifeMaximumNumber; }
  DateTime GetLastUseDate() const { return lifeLastUsedDate; }

 private:
  TimeSpan lifeRegenerateTime;
  int lifeMaximumNumber;
  DateTime lifeLastUsedDate;
};

}  // namespace furrow
