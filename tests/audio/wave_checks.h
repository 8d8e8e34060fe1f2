// Measures of a run of samples that sound tests check: the loudest sample and the largest
// jump between neighbours (a click).
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace furrow::test {

inline float Peak(const std::vector<float>& s) {
  float p = 0.0f;
  for (float v : s) p = std::max(p, std::fabs(v));
  return p;
}

inline float LargestStep(const std::vector<float>& s) {
  float d = 0.0f;
  for (size_t i = 1; i < s.size(); ++i) d = std::max(d, std::fabs(s[i] - s[i - 1]));
  return d;
}

}  // namespace furrow::test
