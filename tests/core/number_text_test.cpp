/*
 * Checks how numbers become text: fixed decimals, zero padding to a minimum width, and the
 * shortest float form.
 */
#include <gtest/gtest.h>

#include "engine/core/number_text.h"

using namespace furrow;

TEST(NumberText, FixedHalvesAwayFromZeroPaddedAndShortestFloat) {
  // 1.25 and 0.125 are exact in binary, so they are true halves. -0.4 must lose its minus sign
  // when it rounds to zero.
  struct Case {
    double v;
    int decimals;
    const char* text;
  } cases[] = {{2.5, 0, "3"}, {3.5, 0, "4"}, {-2.5, 0, "-3"}, {0.4, 0, "0"}, {1.25, 1, "1.3"},
               {-0.4, 0, "0"}, {1234.0, 0, "1234"}, {0.125, 2, "0.13"}};
  for (const Case& c : cases) EXPECT_EQ(FormatFixed(c.v, c.decimals), c.text) << c.v;
  EXPECT_EQ(FormatPadded(4, 2), "04");
  EXPECT_EQ(FormatPadded(2, 2), "02");
  EXPECT_EQ(FormatPadded(125, 2), "125");
  EXPECT_EQ(FormatFloat(0.1f), "0.1");
  EXPECT_EQ(FormatFloat(3.0f), "3");
}
