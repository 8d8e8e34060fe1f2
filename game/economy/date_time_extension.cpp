/*
 * Converts between clock time points and local-time text, and supplies the current time from a
 * clock that can be swapped. FormatDateTime and ParseDateTime are inverses to the whole second, so
 * SaveDate can write a moment to the settings and GetSavedDate can read it back.
 */
#include "game/economy/date_time_extension.h"

#include <cstdio>
#include <ctime>

#include "engine/platform/settings_store.h"

namespace furrow {

namespace {
// A function-local static is built on first use, so the clock works even when called during static
// initialisation.
std::function<DateTime()>& Clock() {
  static std::function<DateTime()> clock;
  return clock;
}
}  // namespace

DateTime WallClock::Now() { return Clock() ? Clock()() : std::chrono::system_clock::now(); }
void WallClock::Set(std::function<DateTime()> clock) { Clock() = std::move(clock); }

std::string FormatDateTime(DateTime t) {
  std::time_t tt = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(t));
  std::tm local{};
  localtime_r(&tt, &local);
  char buf[80];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
  return buf;
}

bool ParseDateTime(const std::string& text, DateTime& out) {
  int mo = 0, d = 0, y = 0, h = 0, mi = 0, s = 0, used = 0;
  // %n records how many characters were read; comparing it with the length refuses trailing text
  // after a valid date.
  if (std::sscanf(text.c_str(), "%2d/%2d/%4d %2d:%2d:%2d%n", &mo, &d, &y, &h, &mi, &s, &used) != 6) return false;
  if (used != static_cast<int>(text.size())) return false;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || y < 1970 || y > 9999 || h > 23 || mi > 59 || s > 59 || h < 0 ||
      mi < 0 || s < 0)
    return false;
  std::tm local{};
  local.tm_year = y - 1900;
  local.tm_mon = mo - 1;
  local.tm_mday = d;
  local.tm_hour = h;
  local.tm_min = mi;
  local.tm_sec = s;
  // -1 lets mktime work out whether daylight saving applies on that date.
  local.tm_isdst = -1;
  std::tm check = local;
  std::time_t tt = std::mktime(&local);
  if (tt == static_cast<std::time_t>(-1)) return false;
  // mktime moves a day that does not exist (31 February) into the next month: refuse it.
  if (local.tm_mday != check.tm_mday || local.tm_mon != check.tm_mon) return false;
  out = std::chrono::system_clock::from_time_t(tt);
  return true;
}

void DateTimeExtension::SaveDate(DateTime date, const std::string& key) { Settings().SetString(key, FormatDateTime(date)); }

DateTime DateTimeExtension::GetSavedDate() {
  // Starting from now gives the fallback, since a failed parse leaves t untouched.
  DateTime t = WallClock::Now();
  if (Settings().HasKey("SavedTimeForSpinWheel")) ParseDateTime(Settings().GetString("SavedTimeForSpinWheel"), t);
  return t;
}

}  // namespace furrow
