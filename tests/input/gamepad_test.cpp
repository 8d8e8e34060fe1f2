/*
 * Table tests for the arithmetic behind the input axes, called directly with no device, event or
 * frame loop. They cover turning raw SDL integers into unit ranges, cutting out the dead zone,
 * merging sticks and triggers into four axes, and moving a smoothed value by one time step.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/input/gamepad.h"
#include "engine/input/virtual_axis.h"

namespace furrow {
namespace {

TEST(DeadZone, Table) {
  struct Case { float in; float dz; float out; };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {0.0f, 0.2f, 0.0f},   {0.1f, 0.2f, 0.0f},  {0.2f, 0.2f, 0.0f},   {-0.2f, 0.2f, 0.0f},
      {0.21f, 0.2f, 0.0125f}, {0.6f, 0.2f, 0.5f}, {-0.6f, 0.2f, -0.5f}, {1.0f, 0.2f, 1.0f},
      {-1.0f, 0.2f, -1.0f}, {1.5f, 0.2f, 1.0f},  {0.5f, 0.0f, 0.5f},   {0.9f, 1.0f, 0.0f},
      {nan, 0.2f, 0.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(ApplyDeadZone(c.in, c.dz), c.out, 1e-6f) << c.in << " dz " << c.dz;
}

TEST(MapGamepad, Table) {
  struct Case {
    const char* what;
    GamepadState pad;
    GamepadAxes out;
  };
  auto pad = [](float lx, float ly, float rx, float ry, float lt, float rt) {
    GamepadState p;
    p.leftX = lx;
    p.leftY = ly;
    p.rightX = rx;
    p.rightY = ry;
    p.leftTrigger = lt;
    p.rightTrigger = rt;
    return p;
  };
  // Triggers use a smaller dead zone than sticks: 0.55 gives (0.55 - 0.1) / 0.9 = 0.5. Right minus
  // left trigger competes with the stick for the vertical axis, and the larger magnitude after the
  // dead zones wins.
  const Case cases[] = {
      {"at rest", pad(0, 0, 0, 0, 0, 0), {0, 0, 0, 0}},
      {"stick drift", pad(0.15f, -0.1f, 0.19f, 0.05f, 0.05f, 0.08f), {0, 0, 0, 0}},
      {"steer right", pad(0.6f, 0, 0, 0, 0, 0), {0.5f, 0, 0, 0}},
      {"full throttle", pad(0, 0, 0, 0, 0, 1), {0, 1, 0, 0}},
      {"full brake", pad(0, 0, 0, 0, 1, 0), {0, -1, 0, 0}},
      {"both triggers", pad(0, 0, 0, 0, 1, 1), {0, 0, 0, 0}},
      {"half brake", pad(0, 0, 0, 0, 0.55f, 0), {0, -0.5f, 0, 0}},
      {"stick back", pad(0, -0.6f, 0, 0, 0, 0), {0, -0.5f, 0, 0}},
      {"trigger beats a smaller stick", pad(0, -0.6f, 0, 0, 0, 1), {0, 1, 0, 0}},
      {"stick beats a smaller trigger", pad(0, 1, 0, 0, 0.55f, 0), {0, 1, 0, 0}},
      {"look", pad(0, 0, -1, 0.6f, 0, 0), {0, 0, -1, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GamepadAxes a = MapGamepad(c.pad);
    EXPECT_NEAR(a.horizontal, c.out.horizontal, 1e-6f);
    EXPECT_NEAR(a.vertical, c.out.vertical, 1e-6f);
    EXPECT_NEAR(a.horizontal1, c.out.horizontal1, 1e-6f);
    EXPECT_NEAR(a.vertical1, c.out.vertical1, 1e-6f);
  }
}

TEST(MapGamepad, RawSdlRanges) {
  EXPECT_EQ(StickFromRaw(32767), 1.0f);
  // The negative side of a 16-bit value reaches one step further, yet must not go below -1.
  EXPECT_EQ(StickFromRaw(-32768), -1.0f);
  EXPECT_EQ(StickFromRaw(0), 0.0f);
  EXPECT_EQ(TriggerFromRaw(32767), 1.0f);
  EXPECT_EQ(TriggerFromRaw(-5), 0.0f);
}

TEST(StepAxis, Table) {
  struct Case { float value, raw, dt; bool snap; float out; };
  // Both rates are passed as 3, so a 0.1 s step moves the value by at most 0.3.
  const Case cases[] = {
      {0.0f, 1.0f, 0.1f, true, 0.3f},    // toward a held key at 3/s
      {0.9f, 1.0f, 0.1f, true, 1.0f},    // never past the target
      {0.5f, 0.0f, 0.1f, true, 0.2f},    // back toward 0 at 3/s
      {0.1f, 0.0f, 0.1f, true, 0.0f},    // never past 0
      {0.5f, -1.0f, 0.1f, true, -0.3f},  // snap: from 0 the other way
      {0.5f, -1.0f, 0.1f, false, 0.2f},  // no snap: glide through
      {-0.5f, 0.0f, 0.0f, true, -0.5f},  // no time, no change
  };
  for (const Case& c : cases)
    EXPECT_NEAR(StepAxis(c.value, c.raw, c.dt, 3.0f, 3.0f, c.snap), c.out, 1e-6f)
        << c.value << " -> " << c.raw;
}

}  // namespace
}  // namespace furrow
