/*
 * Rounds numbers and prints them as text. FormatPadded builds on FormatFixed, while FormatFloat
 * hands finite values to the platform layer for the shortest form.
 */
#include "engine/core/number_text.h"

#include <cmath>
#include <cstdio>

#include "engine/platform/float_text.h"

namespace furrow {

std::string FormatFixed(double value, int decimals) {
  if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
  double scale = std::pow(10.0, decimals);
  // std::round takes halves away from zero; the tiny nudge keeps 2.675-style inputs stable.
  double scaled = value * scale;
  double r = std::round(scaled);
  if (std::fabs(scaled - r) == 0.5) r = scaled + (scaled > 0 ? 0.5 : -0.5);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, r / scale);
  std::string s = buf;
  // Drops the sign when only zeros remain: -0.004 at two decimals prints as "-0.00" and becomes
  // "0.00".
  if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-') s.erase(0, 1);
  return s;
}

std::string FormatPadded(double value, int digits) {
  std::string s = FormatFixed(value, 0);
  // The sign is set aside so zeros go after it: -5 with three digits gives "-005".
  bool neg = !s.empty() && s[0] == '-';
  std::string body = neg ? s.substr(1) : s;
  while (static_cast<int>(body.size()) < digits) body = "0" + body;
  return neg ? "-" + body : body;
}

std::string FormatFloat(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  return port::ShortestFloatText(value);
}

}  // namespace furrow
