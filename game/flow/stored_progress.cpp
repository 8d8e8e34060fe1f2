/*
 * Reads and adds to stored progress whatever type the entry has. ReadWhole turns the entry into a
 * whole number, and Read and Add then clamp it with RangeOf.
 */
#include "game/flow/stored_progress.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/platform/settings_store.h"

namespace furrow::StoredProgress {

namespace {
struct Range {
  long long lo, hi;
};

Range RangeOf(const std::string& key) {
  constexpr long long IntMin = std::numeric_limits<int>::min(), IntMax = std::numeric_limits<int>::max();
  if (key == "CurrentLevel" || key == "UnlockLevel") return {1, kLastLevel};
  if (key == "TotalCash") return {0, IntMax};
  return {IntMin, IntMax};
}

std::optional<long long> WholePart(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  // Just under the long long maximum of about 9.22e18, so the cast cannot overflow; 2.9 gives 2
  // and -2.9 gives -2.
  constexpr double Limit = 9.0e18;
  return static_cast<long long>(std::trunc(std::clamp(v, -Limit, Limit)));
}
}  // namespace

std::optional<long long> ReadWhole(const std::string& key) {
  SettingsEntry e;
  if (!Settings().Find(key, e)) return std::nullopt;
  switch (e.type) {
    case SettingType::Int: return e.intValue;
    case SettingType::Float: return WholePart(e.floatValue);
    case SettingType::String: {
      const std::string& s = e.stringValue;
      // strtod would skip leading spaces, so they are refused here.
      if (s.empty() || s.size() > 64 || std::isspace(static_cast<unsigned char>(s[0]))) return std::nullopt;
      char* end = nullptr;
      double v = std::strtod(s.c_str(), &end);
      // The whole text must be used: "12" reads, "12abc" does not.
      if (end != s.c_str() + s.size()) return std::nullopt;
      return WholePart(v);
    }
  }
  return std::nullopt;
}

std::optional<int> Read(const std::string& key) {
  std::optional<long long> v = ReadWhole(key);
  if (!v) return std::nullopt;
  Range r = RangeOf(key);
  return static_cast<int>(std::clamp(*v, r.lo, r.hi));
}

int Read(const std::string& key, int fallback) { return Read(key).value_or(fallback); }

void Add(const std::string& key, long long amount) {
  Range r = RangeOf(key);
  long long base = std::clamp(ReadWhole(key).value_or(0), r.lo, r.hi);
  // Limiting the amount to 2^40 either way keeps the sum within long long. UnlockLevel at 20 plus
  // 1 stays 20; a missing CurrentLevel starts at 1, so adding 1 stores 2.
  long long sum = std::clamp(amount, -(1LL << 40), 1LL << 40) + base;
  long long intMin = std::numeric_limits<int>::min(), intMax = std::numeric_limits<int>::max();
  Settings().SetInt(key, static_cast<int>(std::clamp(sum, std::max(intMin, r.lo), std::min(intMax, r.hi))));
}

}  // namespace furrow::StoredProgress
