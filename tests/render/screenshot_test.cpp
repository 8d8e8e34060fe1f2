// Draws a small yard offscreen and checks that the picture is a picture (the game itself is
// shot by the app test).
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "engine/render/texture.h"
#include "gl_fixture.h"
#include "scene_fixture.h"

namespace furrow {
namespace {

TEST(Screenshot, YardIsNotOneColour) {
  Engine engine;
  OffscreenGL gl;
  if (!gl.Open(1280, 720)) GTEST_SKIP() << "no GL context here: " << gl.error;
  test::BuildTestYard();
  for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60.0f);

  Texture2D frame;
  ASSERT_TRUE(gl.renderer->ReadFrame(frame));
  ASSERT_EQ(frame.width(), 1280);
  ASSERT_EQ(frame.height(), 720);
  // Many distinct colours, and both the sky (top) and the ground (bottom) differ.
  std::set<uint32_t> colours;
  const auto& px = frame.Raw();
  for (size_t i = 0; i < px.size(); i += 4 * 97)
    colours.insert(px[i] | (px[i + 1] << 8) | (px[i + 2] << 16));
  EXPECT_GT(colours.size(), 200u);
  Color top = frame.GetPixel(640, 715), bottom = frame.GetPixel(640, 5);
  EXPECT_GT(top.b, top.g * 0.9f) << "the sky should be blue-ish at the top";
  EXPECT_GT(std::fabs(top.b - bottom.b) + std::fabs(top.g - bottom.g), 0.1f);

  std::string path = ::testing::TempDir() + "furrow_yard.png";
  EXPECT_TRUE(gl.renderer->Screenshot(path));
  Texture2D back;
  EXPECT_TRUE(back.LoadFile(path));
  EXPECT_EQ(back.width(), 1280);
  std::printf("yard picture: %s\n", path.c_str());
}

}  // namespace
}  // namespace furrow
