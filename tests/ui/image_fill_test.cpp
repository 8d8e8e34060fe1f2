// The geometry an image produces for each fill method and amount.
#include <cmath>

#include "engine/ui/image.h"
#include "ui_fixture.h"

using namespace furrow;
using namespace furrow::test;

namespace {

// Checks the quads an Image generates, without drawing anything. The fixture makes a filled image
// on a canvas; a test sets its public fields, and Geometry() then builds a fresh mesh for the
// rectangle below with its pivot in the middle. The mesh is judged by its bounding box, its area,
// its quad count or single corners and texture coordinates. Settings stay on the image between
// calls within a test, so a later check builds on the earlier ones.
const Rect kRect{-100, -50, 200, 100};  // 200 x 100 around a centred pivot

struct Bounds2 {
  float x0, y0, x1, y1;
};

Bounds2 BoundsOf(const UiMesh& m) {
  // Starts inside out so that the first corner replaces all four values. An empty mesh keeps the
  // inverted box, with x0 greater than x1.
  Bounds2 b{1e9f, 1e9f, -1e9f, -1e9f};
  for (auto& q : m.quads)
    for (auto& p : q.pos) {
      b.x0 = std::min(b.x0, p.x);
      b.y0 = std::min(b.y0, p.y);
      b.x1 = std::max(b.x1, p.x);
      b.y1 = std::max(b.y1, p.y);
    }
  return b;
}

class ImageFill : public UiTest {
 protected:
  Image* image = nullptr;
  void SetUp() override {
    image = MakeImage("Fill", MakeCanvas());
    image->type = ImageType::Filled;
  }
  UiMesh Geometry() {
    UiMesh m;
    image->GenerateGeometry(m, kRect, {0.5f, 0.5f});
    return m;
  }
};

TEST_F(ImageFill, LinearFillsCutTheRectangleFromTheOrigin) {
  // Origin 0 keeps the left or bottom part, origin 1 the right or top. Vertical from origin 1 at
  // 0.3 keeps 30 of 100 units, so y runs from 20 to 50.
  struct Case {
    FillMethod method;
    int origin;
    float amount;
    Bounds2 expect;
    float u1;  // right texture edge
  } cases[] = {
      {FillMethod::Horizontal, 0, 0.25f, {-100, -50, -50, 50}, 0.25f},
      {FillMethod::Horizontal, 1, 0.25f, {50, -50, 100, 50}, 1.0f},
      {FillMethod::Horizontal, 0, 1.0f, {-100, -50, 100, 50}, 1.0f},
      {FillMethod::Vertical, 0, 0.5f, {-100, -50, 100, 0}, 1.0f},
      {FillMethod::Vertical, 1, 0.3f, {-100, 20, 100, 50}, 1.0f},
      {FillMethod::Horizontal, 0, 7.0f, {-100, -50, 100, 50}, 1.0f},  // clamped
  };
  for (const Case& c : cases) {
    image->fillMethod = c.method;
    image->fillOrigin = c.origin;
    image->fillAmount = c.amount;
    UiMesh m = Geometry();
    ASSERT_EQ(m.quads.size(), 1u);
    Bounds2 b = BoundsOf(m);
    EXPECT_NEAR(b.x0, c.expect.x0, 1e-3f);
    EXPECT_NEAR(b.y0, c.expect.y0, 1e-3f);
    EXPECT_NEAR(b.x1, c.expect.x1, 1e-3f);
    EXPECT_NEAR(b.y1, c.expect.y1, 1e-3f);
    EXPECT_NEAR(m.quads[0].uv[1].x, c.u1, 1e-5f) << "texture follows the cut";
  }
}

TEST_F(ImageFill, NothingAtZeroOrNaN) {
  // NaN compares false with everything, so a test for amounts at or below zero would not catch it
  // by itself.
  for (float a : {0.0f, -1.0f, std::nanf("")}) {
    for (FillMethod fm : {FillMethod::Horizontal, FillMethod::Radial360}) {
      image->fillMethod = fm;
      image->fillAmount = a;
      EXPECT_TRUE(Geometry().quads.empty()) << a;
    }
  }
}

TEST_F(ImageFill, RadialCoversItsShareAtEighths) {
  image->fillMethod = FillMethod::Radial360;
  for (int eighths = 1; eighths <= 8; ++eighths) {
    image->fillAmount = eighths / 8.0f;
    // The sweep angle belongs to a square stretched over the rectangle, which makes the eighths
    // equal. The first 45 degrees reach the corner and give a triangle of 0.5 * 50 * 100 = 2500,
    // an eighth of 20000.
    EXPECT_NEAR(Geometry().Area(), 20000.0f * eighths / 8.0f, 0.5f) << eighths << "/8";
  }
}

TEST_F(ImageFill, RadialQuarterFromTopClockwiseFillsTheTopRight) {
  image->fillMethod = FillMethod::Radial360;
  image->fillOrigin = static_cast<int>(Origin360::Top);
  image->fillAmount = 0.25f;
  Bounds2 b = BoundsOf(Geometry());
  EXPECT_NEAR(b.x0, 0, 1e-3f);
  EXPECT_NEAR(b.y0, 0, 1e-3f);
  EXPECT_NEAR(b.x1, 100, 1e-3f);
  EXPECT_NEAR(b.y1, 50, 1e-3f);
  image->fillClockwise = false;
  b = BoundsOf(Geometry());
  EXPECT_NEAR(b.x0, -100, 1e-3f);
  EXPECT_NEAR(b.x1, 0, 1e-3f);
}

TEST_F(ImageFill, RadialSmallSliverStaysNearTheStartEdge) {
  image->fillMethod = FillMethod::Radial360;
  image->fillOrigin = static_cast<int>(Origin360::Bottom);
  image->fillAmount = 0.05f;  // 18 degrees clockwise from straight down: towards the left
  Bounds2 b = BoundsOf(Geometry());
  EXPECT_NEAR(b.x1, 0, 1e-3f);
  EXPECT_NEAR(b.y0, -50, 1e-3f);
  EXPECT_LT(b.x0, -10.0f);
  // Between the eighths the area is not proportional: 18 degrees reach 100 * tan(18) = 32.5 units
  // sideways, about 812 in area, where a twentieth of 20000 would be 1000.
  EXPECT_NEAR(Geometry().Area(), 0.5f * 50 * (100 * std::tan(18 * Mathf::Deg2Rad)), 1.0f);
}

TEST_F(ImageFill, SlicedKeepsCornersAndStretchesTheMiddle) {
  auto tex = std::make_shared<Texture2D>(64, 64);
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = tex;
  sprite->border = {16, 16, 16, 16};
  image->sprite = sprite;
  image->type = ImageType::Sliced;
  UiMesh m = Geometry();
  ASSERT_EQ(m.quads.size(), 9u);
  EXPECT_NEAR(m.quads[0].pos[2].x, -84, 1e-3f) << "bottom-left cell is the 16-unit corner";
  EXPECT_NEAR(m.quads[0].uv[2].x, 0.25f, 1e-5f);
  EXPECT_NEAR(m.quads[4].pos[1].x - m.quads[4].pos[0].x, 168, 1e-3f) << "middle cell stretches";
  image->fillCenter = false;
  EXPECT_EQ(Geometry().quads.size(), 8u);
  // Borders wider than the rectangle shrink together.
  m.Clear();
  // The two 16-unit borders need 32 units but have 20, so both scale by 20/32 to 10.
  image->GenerateGeometry(m, {0, 0, 20, 100}, {0, 0});
  EXPECT_NEAR(m.quads[0].pos[2].x, 10, 1e-3f);
}

TEST_F(ImageFill, PreserveAspectFitsTheSpriteInside) {
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = std::make_shared<Texture2D>(50, 50);
  image->sprite = sprite;
  image->type = ImageType::Simple;
  image->preserveAspect = true;
  // The square sprite is limited by the height of 100, so it becomes 100 x 100 and is centred by
  // the pivot.
  Bounds2 b = BoundsOf(Geometry());
  EXPECT_NEAR(b.x0, -50, 1e-3f);
  EXPECT_NEAR(b.x1, 50, 1e-3f);
  EXPECT_NEAR(b.y1 - b.y0, 100, 1e-3f);
}

}  // namespace
