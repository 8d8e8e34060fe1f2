// Numbers as text: fixed decimals and zero-padded whole numbers as a player reads them, and
// the shortest text that reads back to the same float (for content and logs).
#pragma once

#include <string>

namespace furrow {

// Fixed decimals. Halves go away from zero ("0" of 2.5 is "3").
std::string FormatFixed(double value, int decimals);
// "00"-style: at least `digits` integer digits, rounded to an integer.
std::string FormatPadded(double value, int digits);
// Shortest text that reads back to the same float.
std::string FormatFloat(float value);

}  // namespace furrow
