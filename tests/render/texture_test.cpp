// Textures: pixel access, PNG round trip, bad image bytes, procedural helpers.
#include <gtest/gtest.h>

#include "engine/render/texture.h"
#include "engine/render/texture_gen.h"

namespace furrow {
namespace {

TEST(Texture2D, SurvivesPngEncodeAndDecode) {
  Texture2D t(7, 5);  // odd sizes catch row-stride mistakes
  for (int y = 0; y < t.height(); ++y)
    for (int x = 0; x < t.width(); ++x) t.SetPixel(x, y, Color(x / 6.0f, y / 4.0f, (x + y) % 2, 0.2f + 0.1f * x));
  std::vector<uint8_t> png = t.EncodeToPNG();
  ASSERT_FALSE(png.empty());
  Texture2D back;
  ASSERT_TRUE(back.LoadImage(png));
  ASSERT_EQ(back.width(), 7);
  ASSERT_EQ(back.height(), 5);
  EXPECT_EQ(back.Raw(), t.Raw()) << "rows must stay bottom-up and alpha must survive";
}

TEST(Texture2D, DamagedBytesLeaveTheTextureAsItWas) {
  Texture2D t(2, 2, Color::red());
  std::vector<uint8_t> png = t.EncodeToPNG();
  const std::vector<std::vector<uint8_t>> bad = {{}, {1, 2, 3}, std::vector<uint8_t>(png.begin(), png.begin() + 20)};
  for (const auto& bytes : bad) {
    EXPECT_FALSE(t.LoadImage(bytes));
    EXPECT_EQ(t.width(), 2);
    EXPECT_EQ(t.GetPixel(1, 1), Color::red());
  }
}

TEST(Texture2D, PixelWritesOutsideAreIgnoredAndReadsWrapOrClamp) {
  Texture2D t(4, 4, Color::black());
  t.SetPixel(-1, 0, Color::white());
  t.SetPixel(4, 0, Color::white());
  for (const Color& c : t.GetPixels()) EXPECT_EQ(c, Color::black());
  t.SetPixel(0, 0, Color::white());
  t.wrapMode = WrapMode::Repeat;
  EXPECT_EQ(t.GetPixel(4, 4), Color::white());
  t.wrapMode = WrapMode::Clamp;
  EXPECT_EQ(t.GetPixel(-3, -3), Color::white());
  EXPECT_EQ(t.GetPixel(9, 9), Color::black());
}

TEST(Texture2D, ApplyMarksANewVersionForUpload) {
  Texture2D t(2, 2);
  uint32_t v = t.Version();
  t.SetPixel(0, 0, Color::blue());
  t.Apply();
  EXPECT_NE(t.Version(), v);
}

TEST(Texture2D, CopiesShareNoGpuObject) {
  Texture2D t(2, 2);
  t.gpuHandle = 42;
  Texture2D copy(t);
  EXPECT_EQ(copy.gpuHandle, 0u);
  EXPECT_EQ(copy.Raw(), t.Raw());
  t.gpuHandle = 0;
}

TEST(TextureGen, HelpersAreDeterministicAndTile) {
  auto a = TextureGen::Grass(32, 5), b = TextureGen::Grass(32, 5), c = TextureGen::Grass(32, 6);
  EXPECT_EQ(a->Raw(), b->Raw());
  EXPECT_NE(a->Raw(), c->Raw());
  // Noise wraps: the left edge continues the right one.
  EXPECT_NEAR(TextureGen::Noise(0, 10, 64, 4, 1), TextureGen::Noise(64, 10, 64, 4, 1), 1e-5f);
  auto dot = TextureGen::SoftDot(16);
  EXPECT_LT(dot->GetPixel(0, 0).a, 0.05f);
  EXPECT_GT(dot->GetPixel(8, 8).a, 0.8f);
}

}  // namespace
}  // namespace furrow
