// The shortest text that reads back to the same float, as std::to_chars writes it: the digits
// of the shortest round trip, in plain or scientific notation, whichever is shorter (plain on
// a tie), exponent with a sign and at least two digits ("1e+10", "1e-04"), a whole number in
// plain notation written out exactly ("123456792"). The browser's standard library has no
// floating-point to_chars, so the text is built over snprintf there; both ways give the same
// text. Header-only, so engine/core may include it.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace furrow::port {

// The same text built over snprintf (the browser's way; kept apart so tests compare both).
inline std::string ShortestFloatTextByPrintf(float value) {
  const std::string sign = std::signbit(value) ? "-" : "";
  const double magnitude = std::fabs(static_cast<double>(value));
  if (magnitude == 0) return sign + "0";
  // Shortest digits: the fewest significant digits that parse back to the same float. The
  // correctly rounded digits win when they hit; they may miss where the gap between floats
  // is uneven while a neighbour one unit away in the last digit hits (the nearer one wins).
  unsigned long long mantissa = 0;
  int last = 0;  // the power of ten of the mantissa's last digit
  for (int precision = 0; precision <= 9; ++precision) {
    char sci[64];
    std::snprintf(sci, sizeof sci, "%.*e", precision, magnitude);
    const char* e = std::strchr(sci, 'e');
    unsigned long long m = 0;
    for (const char* c = sci; c < e; ++c)
      if (*c != '.') m = m * 10 + static_cast<unsigned long long>(*c - '0');
    const int p10 = std::atoi(e + 1) - precision;
    auto hits = [&](unsigned long long candidate) {
      char text[64];
      std::snprintf(text, sizeof text, "%llue%d", candidate, p10);
      return std::strtof(text, nullptr) == static_cast<float>(magnitude);
    };
    auto distance = [&](unsigned long long candidate) {
      return std::fabs(static_cast<long double>(candidate) * std::pow(10.0L, p10) - magnitude);
    };
    unsigned long long best = 0;
    bool found = false;
    for (unsigned long long candidate : {m, m - 1, m + 1}) {
      if (found && candidate != m && best == m) break;  // the correctly rounded one hit
      if (candidate == 0 || !hits(candidate)) continue;
      if (!found || distance(candidate) < distance(best)) best = candidate;
      found = true;
    }
    if (found) {
      mantissa = best;
      last = p10;
      break;
    }
  }
  std::string digits = std::to_string(mantissa);
  while (digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
    ++last;
  }
  const int n = static_cast<int>(digits.size());
  const int exponent = last + n - 1;

  std::string scientific = digits.substr(0, 1);
  if (n > 1) {
    scientific += '.';  // piece by piece: GCC 12 warns falsely about a concatenated temporary
    scientific += digits.substr(1);
  }
  char exp[16];
  std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
  scientific += exp;

  std::string plain;
  if (exponent >= n - 1) {
    // A whole number in plain notation is written out exactly, as to_chars does.
    char whole[64];
    std::snprintf(whole, sizeof whole, "%.0f", magnitude);
    plain = whole;
  }
  else if (exponent >= 0) plain = digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
  else plain = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;

  return sign + (plain.size() <= scientific.size() ? plain : scientific);
}

// Finite values only; the caller spells NaN and the infinities.
inline std::string ShortestFloatText(float value) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
#else
  return ShortestFloatTextByPrintf(value);
#endif
}

}  // namespace furrow::port
