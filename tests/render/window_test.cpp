// The window: sizes, the GL context's description, refusals.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/window.h"

namespace furrow {
namespace {

// Opens a hidden window, reads its sizes and closes it again, then checks that a zero width is
// refused with an error text.
TEST(Window, OpensHiddenWithAContextAndReportsItsSizes) {
  // The final 0 keeps a driver already chosen in the environment. It has to be set before Open, or
  // it comes too late for this window.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  Window w;
  if (!w.Open("test", 640, 360, kWindowHidden)) GTEST_SKIP() << "no GL context here: " << w.Error();
  EXPECT_TRUE(w.IsOpen());
  EXPECT_EQ(w.Width(), 640);
  EXPECT_EQ(w.Height(), 360);
  EXPECT_GE(w.DrawableWidth(), 640) << "drawable pixels are at least the window's points";
  EXPECT_FALSE(w.GLDescription().empty());
  EXPECT_FALSE(w.closeRequested);
  w.PollEvents([](const void* e) { EXPECT_NE(e, nullptr); });
  w.Close();
  EXPECT_FALSE(w.IsOpen());
  EXPECT_EQ(w.Width(), 0);
}

TEST(Window, RefusesAnEmptySizeWithAReason) {
  Window w;
  EXPECT_FALSE(w.Open("test", 0, 100));
  EXPECT_FALSE(w.Error().empty());
  EXPECT_FALSE(w.IsOpen());
}

}  // namespace
}  // namespace furrow
