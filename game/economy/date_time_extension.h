// Wall-clock dates as the game stores them: local time as "MM/dd/yyyy HH:mm:ss" text, and
// the clock the economy reads (a test may set it).
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace furrow {

using DateTime = std::chrono::system_clock::time_point;
using TimeSpan = std::chrono::duration<double>;  // seconds

// A span of `seconds` as a clock duration (for DateTime arithmetic).
inline std::chrono::system_clock::duration ToClock(TimeSpan s) {
  return std::chrono::duration_cast<std::chrono::system_clock::duration>(s);
}
inline TimeSpan Minutes(double m) { return TimeSpan(m * 60.0); }

namespace WallClock {
DateTime Now();
// Replaces the clock (tests); an empty function goes back to the system clock.
void Set(std::function<DateTime()> clock);
}  // namespace WallClock

// "12/24/2026 18:05:09" in local time, whole seconds (fractions are dropped).
std::string FormatDateTime(DateTime t);
// Reads that form back; false (and `out` untouched) for any other text.
bool ParseDateTime(const std::string& text, DateTime& out);

namespace DateTimeExtension {
// Stores `date` as text under `key`.
void SaveDate(DateTime date, const std::string& key);
// The date stored under "SavedTimeForSpinWheel", or now when it is absent or unreadable.
DateTime GetSavedDate();
}  // namespace DateTimeExtension

}  // namespace furrow
