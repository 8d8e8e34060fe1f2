// Test-name pieces for parametrised tests: gtest accepts letters, digits and underscores only.
#pragma once

#include <cctype>
#include <string>

namespace furrow::test {

inline std::string ParamName(std::string text) {
  for (char& c : text)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return text.empty() ? std::string("_") : text;
}

}  // namespace furrow::test
