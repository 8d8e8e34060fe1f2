/*
 * Derives a count of regenerating units from one date: the time since lifeLastUsedDate divided by
 * the time per unit, cut to whole units and capped at the maximum. Spending moves the date forward
 * and gaining moves it back, so no counter has to be kept in step.
 */
#include "game/economy/life_system.h"

#include <algorithm>
#include <cmath>

namespace furrow {

LifeSystem::LifeSystem(int totalLife, TimeSpan generateTime) : LifeSystem(totalLife, generateTime, WallClock::Now()) {}

LifeSystem::LifeSystem(int totalLife, TimeSpan generateTime, DateTime serverDate)
    : lifeRegenerateTime(generateTime), lifeMaximumNumber(totalLife) {
  // Dating the last use one full refill back makes a new meter start full.
  lifeLastUsedDate = serverDate - ToClock(generateTime * totalLife);
}

int LifeSystem::CurrentRemainingLifes(DateTime baseDate) const {
  double minutes = std::chrono::duration<double, std::ratio<60>>(baseDate - lifeLastUsedDate).count();
  double per = std::chrono::duration<double, std::ratio<60>>(lifeRegenerateTime).count();
  // Avoids dividing by a zero or negative unit time; the meter then counts as full.
  if (!(per > 0)) return lifeMaximumNumber;
  double count = std::trunc(minutes / per);
  // The lower bound keeps the conversion to int in range for dates far in the future.
  return static_cast<int>(std::min(static_cast<double>(lifeMaximumNumber), std::max(count, -1e9)));
}

TimeSpan LifeSystem::RemainingTime(DateTime serverDate) const {
  if (CurrentRemainingLifes(serverDate) == lifeMaximumNumber) return TimeSpan(0);
  double e = std::chrono::duration<double>(serverDate - lifeLastUsedDate).count();
  double p = lifeRegenerateTime.count();
  // After 75 minutes at 30 per unit, 15 minutes of the third unit have passed, leaving 15.
  double left = p - std::fmod(e, p);
  return TimeSpan(std::round(left * 1000.0) / 1000.0);
}

bool LifeSystem::ConsumeLife(int number, DateTime serverDate) {
  // Time banked beyond a full meter is dropped: the spent units regenerate from now.
  if (CurrentRemainingLifes(serverDate) == lifeMaximumNumber)
    lifeLastUsedDate = serverDate - ToClock(lifeRegenerateTime * lifeMaximumNumber);
  if (CurrentRemainingLifes(serverDate) == 0) return false;
  // From a full ten units of 30 minutes, the date moves from 300 to 270 minutes ago, leaving nine.
  lifeLastUsedDate += ToClock(lifeRegenerateTime * number);
  return true;
}

void LifeSystem::GainLife(int number) { lifeLastUsedDate -= ToClock(lifeRegenerateTime * number); }

void LifeSystem::ReduceTime(TimeSpan time) { lifeLastUsedDate -= ToClock(time); }

DateTime LifeSystem::DateToFull(bool isNegative, DateTime baseDate) const {
  auto full = ToClock(lifeRegenerateTime * lifeMaximumNumber);
  return isNegative ? baseDate - full : baseDate + full;
}

}  // namespace furrow
