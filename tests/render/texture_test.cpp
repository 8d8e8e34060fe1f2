// Textures: pixel access, PNG round trip, bad image bytes, procedural helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/texture.h"
#include "engine/render/texture_gen.h"

namespace furrow {
namespace {

// Checks textures on the CPU side: pixels written with SetPixel come back through raw bytes, PNG
// data, filtered samples and copies. Several tests change pixels, call Apply and then ask again,
// to show that answers and version numbers follow the new contents. The wrap mode matters
// throughout, as it decides what a read past the edge finds. The last test covers the generated
// pictures.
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

// Spreads two opposite corners into the four that Texture::PlanarOver takes, in the order (u0,
// v0), (u1, v0), (u1, v1), (u0, v1). The colours in out follow the same order, so out[0] and
// out[2] belong to the corners passed in.
bool PlanarOver(const Texture& t, float u0, float v0, float u1, float v1, Color out[4]) {
  const Vector2 uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  return t.PlanarOver(uv, out);
}

TEST(Texture2D, PlanarOverCountsEveryTexelAFilteredSampleCanReach) {
  // A 16x16 picture brightening upwards by 8 steps a row, with one red column at x = 3 and
  // one blue row at y = 12.
  Texture2D t(16, 16);
  t.wrapMode = WrapMode::Clamp;
  // The red channel runs from 100 in row 0 to 220 in row 15, so it never clips at 255 and stays a
  // straight ramp.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) t.SetPixel(x, y, Color((100 + 8 * y) / 255.0f, 0.5f, 0.25f, 1));
  for (int i = 0; i < 16; ++i) {
    t.SetPixel(3, i, Color::red());
    t.SetPixel(i, 12, Color::blue());
  }
  t.Apply();
  struct Case {
    float u0, v0, u1, v1;
    bool planar;
    const char* what;
  };
  const float px = 1.0f / 16;
  // Texel n has its centre at (n + 0.5) / 16. At u = 4.5 px the sample sits on texel 4 and red
  // texel 3 has no weight; at 4.4 px it has a tenth. Likewise v = 11.6 px lies a tenth of the way
  // from row 11 to blue row 12.
  const Case cases[] = {
      {5 * px, 2 * px, 10 * px, 9 * px, true, "well inside the blend"},
      {4.5f * px, 2 * px, 10 * px, 9 * px, true, "on texel 4's centre: red is not blended"},
      {4.4f * px, 2 * px, 10 * px, 9 * px, false, "short of texel 4's centre: red blends in"},
      {5 * px, 2 * px, 10 * px, 11.6f * px, false, "the blue row is reached from below"},
      {5 * px, 0, 10 * px, 9 * px, true, "a clamped edge repeats its own row"},
      {10 * px, 9 * px, 5 * px, 2 * px, true, "corners in either order"},
      {std::nanf(""), 0, 1, 1, false, "no answer for NaN"},
  };
  for (const Case& c : cases) {
    Color got[4];
    EXPECT_EQ(PlanarOver(t, c.u0, c.v0, c.u1, c.v1, got), c.planar) << c.what;
    if (c.planar) {
      EXPECT_EQ(got[0], t.GetPixelBilinear(c.u0, c.v0)) << c.what;
      EXPECT_EQ(got[2], t.GetPixelBilinear(c.u1, c.v1)) << c.what;
    }
  }
  Color got[4];
  t.wrapMode = WrapMode::Repeat;
  // At v = 0 a filtered sample lies halfway between row 0 and the row below it, which under Repeat
  // is row 15.
  EXPECT_FALSE(PlanarOver(t, 5 * px, 0, 10 * px, 9 * px, got)) << "a repeating edge blends the far side in";
  // Off the plane by more than a step: not a blend.
  t.wrapMode = WrapMode::Clamp;
  ASSERT_TRUE(PlanarOver(t, 5 * px, 2 * px, 10 * px, 9 * px, got));
  // Row 5 held 100 + 40 = 140 in red; this makes one texel inside the rectangle 142, two steps off
  // the ramp.
  t.SetPixel(7, 5, Color((100 + 8 * 5 + 2) / 255.0f, 0.5f, 0.25f, 1));
  t.Apply();
  EXPECT_FALSE(PlanarOver(t, 5 * px, 2 * px, 10 * px, 9 * px, got)) << "the answer follows the changed pixels";
  Texture2D copy = t;
  EXPECT_FALSE(PlanarOver(copy, 5 * px, 2 * px, 10 * px, 9 * px, got)) << "a copy asks its own pixels";
  EXPECT_FALSE(PlanarOver(RenderTexture(8, 8), 0, 0, 1, 1, got)) << "a drawn-into texture never claims it";
}

TEST(Texture2D, DamagedBytesLeaveTheTextureAsItWas) {
  Texture2D t(2, 2, Color::red());
  std::vector<uint8_t> png = t.EncodeToPNG();
  // No bytes at all, bytes that are no PNG, and a real PNG cut after 20 bytes, which is inside its
  // header chunk.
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
  // Under Repeat 4 wraps to 0, the one white texel. Under Clamp below, -3 becomes 0 and 9 becomes
  // 3, which is black.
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
  // 42 names no real GPU object, so it is cleared before t is destroyed.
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
