// The browser's ways, checked on the desktop: the float text built over snprintf must equal
// std::to_chars everywhere, and the main loop runs its frames then its finish.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "engine/platform/float_text.h"
#include "engine/platform/port.h"

namespace furrow {
namespace {

float FromBits(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

TEST(FloatText, PrintfWayMatchesToChars) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.0f, "0"},           {-0.0f, "-0"},          {1.0f, "1"},           {0.1f, "0.1"},
      {-2.5f, "-2.5"},       {1e10f, "1e+10"},       {1.5e-7f, "1.5e-07"},  {123456790.0f, "123456792"},
      {1234567.0f, "1234567"}, {0.0001f, "1e-04"}, {0.001f, "0.001"}, {188820.875f, "188820.88"},  {0.00001f, "1e-05"},   {3.4028235e38f, "3.4028235e+38"},
      {1e-45f, "1e-45"},     {16777216.0f, "16777216"}, {100.0f, "100"},   {0.3f, "0.3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(port::ShortestFloatTextByPrintf(c.value), c.text) << c.text;
    EXPECT_EQ(port::ShortestFloatText(c.value), c.text) << c.text;
  }
  // Random bit patterns over the whole finite range, and powers of two (uneven gaps).
  std::mt19937 rng(7);
  for (int i = 0; i < 200000; ++i) {
    float f = FromBits(static_cast<uint32_t>(rng()));
    if (!std::isfinite(f)) continue;
    ASSERT_EQ(port::ShortestFloatTextByPrintf(f), port::ShortestFloatText(f)) << "bits " << i;
  }
  for (int e = -149; e <= 127; ++e) {
    float f = std::ldexp(1.0f, e);
    ASSERT_EQ(port::ShortestFloatTextByPrintf(f), port::ShortestFloatText(f)) << "2^" << e;
  }
}

TEST(MainLoop, RunsFramesUntilFalseThenFinishes) {
  int frames = 0;
  bool finishedAfterFrames = false;
  int status = port::RunMainLoop([&] { return ++frames < 5; },
                                 [&] {
                                   finishedAfterFrames = frames == 5;
                                   return 3;
                                 });
  EXPECT_EQ(status, 3);
  EXPECT_TRUE(finishedAfterFrames);
}

}  // namespace
}  // namespace furrow
