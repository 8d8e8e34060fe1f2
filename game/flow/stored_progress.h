// The player's progress as the settings store holds it, read sensibly. The store gives 0 for a
// key written with another type; progress is read from whatever it holds (an int as it is, a
// float or numeric text as its whole part), clamped into the range the key can take, so a
// hand-edited or migrated save never plays a level that does not exist, never wraps cash and
// never lowers the player's progress on a guess.
#pragma once

#include <optional>
#include <string>

namespace furrow::StoredProgress {

// The highest level there is.
inline constexpr int kLastLevel = 20;

// The whole number `key` holds, whatever its stored type; nullopt when it is missing or holds
// nothing that reads as a number (a NaN, text that is not a number).
std::optional<long long> ReadWhole(const std::string& key);
// As ReadWhole, clamped into the key's range for the known progress keys ("CurrentLevel" and
// "UnlockLevel" 1 to 20, "TotalCash" 0 and up) and into the int range for the others.
std::optional<int> Read(const std::string& key);
// Read, or `fallback` when nothing readable is stored.
int Read(const std::string& key, int fallback);
// Adds `amount` to the int `key` holds, saturating at the ends of its range: cash never wraps.
void Add(const std::string& key, long long amount);

}  // namespace furrow::StoredProgress
