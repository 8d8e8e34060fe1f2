/*
 * Pays out one prize per local calendar day from a repeating list and shows its state in a menu.
 * The settings store holds the position in the list, the time of the last claim and the cash, so
 * readiness is worked out from saved data. A claim pays first, then moves the position on and
 * stores the time. The redraw relies on that order when it shows the taken days and the next
 * prize.
 */
#include "game/economy/daily_reward.h"

#include <ctime>

#include "engine/platform/settings_store.h"
#include "engine/reflect/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace furrow {

namespace {
// These strings name saved values: the index of the next prize and the time of the last claim.
// Changing one makes existing saves look unclaimed or lose their place.
constexpr const char* kDayKey = "DailyRewardDay";
constexpr const char* kLastKey = "DailyRewardLastClaim";

// Days since 1970 of the local calendar date of `t`.
long long LocalDayNumber(DateTime t) {
  std::time_t tt = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  localtime_r(&tt, &local);
  // Days from civil (proleptic Gregorian).
  int y = local.tm_year + 1900, m = local.tm_mon + 1, d = local.tm_mday;
  // Years are counted from March, which puts the leap day last. For 1 January 1970 the year
  // becomes 1969, giving era 4, year 369 and day 306, and the result is 0.
  y -= m <= 2;
  long long era = (y >= 0 ? y : y - 399) / 400;
  long long yoe = y - era * 400;
  long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}
}  // namespace

void DailyReward::Awake() { Instance = Ref<DailyReward>(this); }

void DailyReward::Start() {
  isReadyToClaim = ReadyAt(WallClock::Now());
  Redraw();
}

// A day that turns while the menu is open makes the next prize ready.
void DailyReward::Update() {
  // Unscaled time keeps this running when game time is stopped, and the date is checked about once
  // a second.
  m_recheck -= Time::unscaledDeltaTime();
  if (m_recheck > 0) return;
  m_recheck = 1.0f;
  bool ready = ReadyAt(WallClock::Now());
  if (ready != isReadyToClaim) {
    isReadyToClaim = ready;
    Redraw();
  }
}

bool DailyReward::ReadyAt(DateTime now) {
  SettingsStore& s = Settings();
  if (!s.HasKey(kLastKey)) return true;
  DateTime last;
  // An unreadable date never locks the player out of the prize.
  if (!ParseDateTime(s.GetString(kLastKey), last)) return true;
  // A clock set back before the last claim waits until that day has passed again.
  return LocalDayNumber(now) > LocalDayNumber(last);
}

int DailyReward::Day() const {
  if (Prizes.empty()) return 0;
  int d = Settings().GetInt(kDayKey);
  int n = static_cast<int>(Prizes.size());
  // The remainder of a negative number is negative, hence the second step: with 7 prizes, 9 gives
  // 2 and -1 gives 6. A saved index beyond a shortened list therefore still fits.
  return ((d % n) + n) % n;
}

int DailyReward::TodaysPrize() const { return Prizes.empty() ? 0 : Prizes[static_cast<size_t>(Day())]; }

bool DailyReward::ClaimPrize() {
  if (!ReadyAt(WallClock::Now()) || Prizes.empty()) return false;
  SettingsStore& s = Settings();
  // Must come before the index moves on, because TodaysPrize reads it. A prize of 500 with
  // multiplier 2 adds 1000.
  s.SetInt("TotalCash", s.GetInt("TotalCash") + TodaysPrize() * multiplier);
  s.SetInt(kDayKey, (Day() + 1) % static_cast<int>(Prizes.size()));
  s.SetString(kLastKey, FormatDateTime(WallClock::Now()));
  // The multiplier counts for one successful claim only.
  multiplier = 1;
  return true;
}

void DailyReward::Claim() {
  if (ClaimPrize()) isReadyToClaim = false;
  Redraw();
}

void DailyReward::Redraw() {
  int today = Day();
  // After today's claim the calendar has moved on: the day just taken shows as claimed.
  int claimedUpTo = isReadyToClaim ? today : (today == 0 ? static_cast<int>(Prizes.size()) : today);
  // Not ready with index 0 means the last prize was just taken, so with 7 prizes all 7 show as
  // claimed. Cells beyond the shorter list are left alone.
  for (size_t i = 0; i < DayCells.size() && i < Prizes.size(); ++i) {
    int day = static_cast<int>(i);
    if (Image* img = DayCells[i].Get())
      img->color = day < claimedUpTo ? claimedColor : (day == today && isReadyToClaim ? todayColor : laterColor);
  }
  for (size_t i = 0; i < DayTexts.size() && i < Prizes.size(); ++i)
    if (Text* t = DayTexts[i].Get()) t->text = std::to_string(Prizes[i]);
  if (Button* b = ClaimButton.Get()) b->set_interactable(isReadyToClaim);
  if (GameObject* d = DoubleButton.Get()) d->SetActive(isReadyToClaim);
  // After a claim the index already points at the next prize, so the same call yields tomorrow's
  // amount.
  if (Text* t = StatusText.Get())
    t->text = isReadyToClaim ? "Today's prize: " + std::to_string(TodaysPrize())
                             : "Claimed! Come back tomorrow for " + std::to_string(TodaysPrize());
}

void DailyReward::Open() {
  // Refreshed before the panel appears, so it does not open with an old state.
  isReadyToClaim = ReadyAt(WallClock::Now());
  Redraw();
  if (GameObject* p = Panel.Get()) p->SetActive(true);
}

void DailyReward::Close() {
  if (GameObject* p = Panel.Get()) p->SetActive(false);
}

void RegisterDailyRewardTypes() {
  Reflect::Component<DailyReward>("DailyReward", [](auto& f) {
    f.Field("Prizes", &DailyReward::Prizes);
    f.Field("DayCells", &DailyReward::DayCells);
    f.Field("DayTexts", &DailyReward::DayTexts);
    f.Field("ClaimButton", &DailyReward::ClaimButton);
    f.Field("DoubleButton", &DailyReward::DoubleButton);
    f.Field("StatusText", &DailyReward::StatusText);
    f.Field("Panel", &DailyReward::Panel);
    f.Method("Claim", &DailyReward::Claim);
    f.Method("Open", &DailyReward::Open);
    f.Method("Close", &DailyReward::Close);
  });
}

}  // namespace furrow
