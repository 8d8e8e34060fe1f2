// Texts with the DejaVu fonts: glyphs in an atlas, alignment, wrapping, overflow, best fit.
#include "engine/render/texture.h"
#include "engine/ui/font.h"
#include "engine/ui/text.h"
#include "ui_fixture.h"

using namespace furrow;
using namespace furrow::test;

namespace {

// Lays text out in a 400 x 200 box and inspects either the layout result or the quads built from
// it. Mesh builds the quads at a scale of 1, and Bounds reduces them to one rectangle around the
// pivot, so the box spans -200..200 by -100..100. Most checks allow some slack because glyph
// shapes do not fill their line exactly. The UTF-8 test at the end needs neither the fixture nor a
// font.
class Texts : public UiTest {
 protected:
  void SetUp() override {
    Canvas::SetScreenSize(1920, 1080);
    canvas = MakeCanvas();
    text = MakeElement("Text", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200}})
               ->AddComponent<Text>();
    text->fontSize = 40;
    // Skipping in SetUp also skips the test body, so a machine without the font does not report
    // failures.
    if (!Font::Get("DejaVuSans")) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  }
  UiMesh Mesh() {
    UiMesh m;
    text->BuildMesh(m, 1.0f);
    return m;
  }
  static Rect Bounds(const UiMesh& m) {
    // The limits start inside out so that the first corner replaces them all. A mesh without quads
    // therefore gives a negative width and height.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (auto& q : m.quads)
      for (auto& p : q.pos) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
      }
    return {x0, y0, x1 - x0, y1 - y0};
  }
  Canvas* canvas = nullptr;
  Text* text = nullptr;
};

TEST_F(Texts, GlyphsComeFromAnAlphaAtlas) {
  text->text = "Wheat 12";
  UiMesh m = Mesh();
  ASSERT_EQ(m.quads.size(), 7u) << "one quad per visible glyph; the space has none";
  const Texture* atlas = m.quads[0].texture;
  ASSERT_NE(atlas, nullptr);
  EXPECT_TRUE(m.quads[0].alphaTexture);
  // Some coverage was rasterised into the atlas's alpha.
  auto* t2 = dynamic_cast<const Texture2D*>(atlas);
  ASSERT_NE(t2, nullptr);
  int covered = 0;
  // Starts at the fourth byte and steps by four, so only the alpha of each pixel is counted, where
  // it is more than half covered.
  for (size_t i = 3; i < t2->Raw().size(); i += 4) covered += t2->Raw()[i] > 128;
  EXPECT_GT(covered, 100);
}

TEST_F(Texts, AlignmentPlacesTheBlock) {
  text->text = "Hay";
  struct Case {
    TextAnchor a;
    float hx;  // 0 left, 0.5 centre, 1 right
    float vy;  // 0 bottom, 0.5 middle, 1 top
  } cases[] = {{TextAnchor::UpperLeft, 0, 1},     {TextAnchor::MiddleCenter, 0.5f, 0.5f},
               {TextAnchor::LowerRight, 1, 0},    {TextAnchor::UpperRight, 1, 1},
               {TextAnchor::LowerLeft, 0, 0}};
  for (const Case& c : cases) {
    text->alignment = c.a;
    Rect b = Bounds(Mesh());
    float cx = b.x + b.width / 2, cy = b.y + b.height / 2;
    // The block's centre moves across the 400 x 200 rectangle (around the pivot) as the anchor says.
    float expectX = -200 + b.width / 2 + (400 - b.width) * c.hx;
    EXPECT_NEAR(cx, expectX, 6.0f) << static_cast<int>(c.a);
    if (c.vy == 1) {
      // A line about 46.6 high at the top of the box covers roughly 53 to 100, so its glyphs
      // centre above 50.
      EXPECT_GT(cy, 50.0f);
    } else if (c.vy == 0) {
      EXPECT_LT(cy, -50.0f);
    } else {
      EXPECT_NEAR(cy, 0.0f, 12.0f);
    }
  }
}

TEST_F(Texts, WrapsAtWordsAndTruncatesBelow) {
  text->text = "plough the field then seed the field then spray it";
  text->Layout(1.0f);
  const TextLayoutResult& wrapped = text->Layout(1.0f);
  EXPECT_GT(wrapped.lineCount, 1);
  EXPECT_LE(wrapped.width, 400.0f);
  Rect b = Bounds(Mesh());
  EXPECT_GE(b.x, -200.5f);
  EXPECT_LE(b.x + b.width, 200.5f);
  // A 200-high box holds four 40-size lines (about 46.6 each); the rest is dropped.
  text->text = "a\nb\nc\nd\ne\nf";
  // lineCount includes the lines that do not fit, while visibleLines counts those kept: four take
  // about 186 of the 200 units, and a fifth would need 233.
  EXPECT_EQ(text->Layout(1.0f).lineCount, 6);
  EXPECT_EQ(text->Layout(1.0f).visibleLines, 4);
  text->verticalOverflow = VerticalWrapMode::Overflow;
  EXPECT_EQ(text->Layout(1.0f).visibleLines, 6);
}

TEST_F(Texts, OverflowKeepsOneLine) {
  text->horizontalOverflow = HorizontalWrapMode::Overflow;
  text->text = "a very long line of text that does not fit";
  EXPECT_EQ(text->Layout(1.0f).lineCount, 1);
  EXPECT_GT(text->Layout(1.0f).width, 400.0f);
  // The preferred width is that of the unwrapped line, so the two agree once wrapping is off.
  EXPECT_NEAR(text->preferredWidth(), text->Layout(1.0f).width, 0.01f);
}

TEST_F(Texts, BestFitPicksTheLargestSizeThatFits) {
  text->resizeTextForBestFit = true;
  text->resizeTextMinSize = 10;
  text->resizeTextMaxSize = 200;
  text->text = "Level complete";
  text->Layout(1.0f);
  int fitted = text->usedFontSize();
  // Both bounds are strict, so the size was searched for and is not simply one of the limits.
  EXPECT_GT(fitted, 20);
  EXPECT_LT(fitted, 200);
  text->text = "Level complete, well done";
  text->Layout(1.0f);
  EXPECT_LT(text->usedFontSize(), fitted) << "a longer text gets a smaller size";
  EXPECT_TRUE(text->Layout(1.0f).fits);
}

TEST_F(Texts, ColourTagsColourTheirGlyphs) {
  text->color = Color::white();
  text->text = "a<color=red>b</color>";
  UiMesh m = Mesh();
  ASSERT_EQ(m.quads.size(), 2u);
  EXPECT_EQ(m.quads[0].color, Color::white());
  EXPECT_EQ(m.quads[1].color, Color::red());
  text->supportRichText = false;
  // With tags off, each typed character is a glyph: 1 + 11 + 1 + 8 = 21, and there are no spaces
  // to leave out.
  EXPECT_EQ(Mesh().quads.size(), 21u) << "tags drawn as typed";
}

TEST_F(Texts, BoldUsesTheBoldFace) {
  // The same letter twice, so only the face can make the textures differ.
  text->text = "a<b>a</b>";
  UiMesh m = Mesh();
  ASSERT_EQ(m.quads.size(), 2u);
  EXPECT_NE(m.quads[0].texture, m.quads[1].texture) << "each face has its own atlas";
}

TEST_F(Texts, RasterisesAtScreenDensity) {
  text->text = "x";
  UiMesh lo, hi;
  text->BuildMesh(lo, 1.0f);
  text->BuildMesh(hi, 2.0f);
  ASSERT_EQ(lo.quads.size(), 1u);
  ASSERT_EQ(hi.quads.size(), 1u);
  // The second argument multiplies the font size used for the glyphs, 40 x 2, but not the quads,
  // which stay in canvas units.
  EXPECT_NE(lo.quads[0].texture, hi.quads[0].texture) << "a 2x screen gets an 80-pixel atlas";
  EXPECT_NEAR(Bounds(lo).width, Bounds(hi).width, 1.0f) << "same size in canvas units";
}

TEST_F(Texts, MissingFontDrawsNothingAndSaysSo) {
  // A name with path parts is treated like an unknown one and gives no quads.
  text->font = "../etc/passwd";
  text->text = "x";
  EXPECT_TRUE(Mesh().quads.empty());
  text->font = "NoSuchFont";
  EXPECT_TRUE(Mesh().quads.empty());
}

TEST(Utf8, MalformedBytesBecomeReplacementCharacters) {
  // Two bytes carry five and six bits: 3 * 64 + 41 = 233, which is 0xE9.
  EXPECT_EQ(DecodeUtf8("a\xC3\xA9"), (std::vector<uint32_t>{'a', 0xE9}));
  EXPECT_EQ(DecodeUtf8("\xE2\x82\xAC"), (std::vector<uint32_t>{0x20AC}));
  EXPECT_EQ(DecodeUtf8("\xC3"), (std::vector<uint32_t>{0xFFFD}));
  // The literal is split because "b" is a hex digit and would otherwise be read as part of the
  // escape.
  EXPECT_EQ(DecodeUtf8("\xFF" "b"), (std::vector<uint32_t>{0xFFFD, 'b'}));
}

}  // namespace
