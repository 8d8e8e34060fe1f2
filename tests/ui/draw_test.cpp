// What the canvases hand to the renderer: order, colour, fades and clipping.
#include "engine/render/draw2d.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_mask.h"
#include "ui_fixture.h"

using namespace furrow;
using namespace furrow::test;

namespace {

// Builds small canvases and checks the quads they give the renderer. Quads() shows them one by one
// in drawing order, with colour, corners, texture and clip, while events.BuildDrawList() gives the
// merged vertices, indices and commands. Tests often change a component and collect again, so each
// result has to reflect the current state of the scene. Screen size is set before the canvas is
// made, and most tests use 1920 x 1080, where one canvas unit is one pixel.
class Drawing : public UiTest {
 protected:
  void SetUp() override { Canvas::SetScreenSize(1920, 1080); }
  std::vector<UiDrawQuad> Quads() {
    std::vector<UiDrawQuad> q;
    UiRenderer::Collect(q);
    return q;
  }
};

TEST_F(Drawing, HierarchyOrderWithinACanvasAndSortOrderAcross) {
  // The canvas that must be drawn last is made first, so only the sort order can give the expected
  // result.
  Canvas* top = MakeCanvas("Top", 5);
  Canvas* bottom = MakeCanvas("Bottom", 0);
  MakeImage("T", top)->color = {1, 0, 0, 1};
  auto* parent = MakeImage("P", bottom);
  parent->color = {0, 1, 0, 1};
  MakeImage("C", parent)->color = {0, 0, 1, 1};
  MakeImage("S", bottom)->color = {1, 1, 0, 1};
  auto q = Quads();
  ASSERT_EQ(q.size(), 4u);
  EXPECT_EQ(q[0].color, (Color{0, 1, 0, 1})) << "parent first";
  EXPECT_EQ(q[1].color, (Color{0, 0, 1, 1})) << "then its child";
  EXPECT_EQ(q[2].color, (Color{1, 1, 0, 1})) << "then the next sibling";
  EXPECT_EQ(q[3].color, (Color{1, 0, 0, 1})) << "the higher canvas last, on top";
}

TEST_F(Drawing, QuadsAreInScreenPixels) {
  Canvas::SetScreenSize(1280, 720);
  Canvas* c = MakeCanvas();
  MakeImage("I", c, {{0, 0}, {0, 0}, {0, 0}, {30, 60}, {300, 150}});
  auto q = Quads();
  ASSERT_EQ(q.size(), 1u);
  // At 1280 x 720 the canvas scale is 2/3: the corner at (30, 60) lands on (20, 40), and the
  // opposite one at (330, 210) on (220, 140).
  EXPECT_NEAR(q[0].pos[0].x, 20, 1e-3f);
  EXPECT_NEAR(q[0].pos[0].y, 40, 1e-3f);
  EXPECT_NEAR(q[0].pos[2].x, 220, 1e-3f);
  EXPECT_NEAR(q[0].pos[2].y, 140, 1e-3f);
}

TEST_F(Drawing, CanvasGroupAlphaMultipliesAndZeroHides) {
  Canvas* c = MakeCanvas();
  auto* panel = MakeImage("Panel", c);
  panel->color = {1, 1, 1, 0.8f};
  MakeImage("Child", panel);
  auto* g = panel->gameObject()->AddComponent<CanvasGroup>();
  g->alpha = 0.5f;
  auto q = Quads();
  ASSERT_EQ(q.size(), 2u);
  // The group's 0.5 multiplies each colour's own alpha: 0.8 becomes 0.4 for the panel, and the
  // child's 1 becomes 0.5. At zero the quads are left out altogether and not sent with zero alpha.
  EXPECT_NEAR(q[0].color.a, 0.4f, 1e-6f);
  EXPECT_NEAR(q[1].color.a, 0.5f, 1e-6f);
  g->alpha = 0;
  EXPECT_TRUE(Quads().empty());
  g->alpha = std::nanf("");
  EXPECT_EQ(Quads().size(), 2u) << "a NaN alpha counts as opaque, not as garbage";
}

TEST_F(Drawing, InactiveAndDisabledGraphicsAreNotDrawn) {
  Canvas* c = MakeCanvas();
  auto* a = MakeImage("A", c);
  auto* b = MakeImage("B", c);
  a->gameObject()->SetActive(false);
  b->set_enabled(false);
  EXPECT_TRUE(Quads().empty());
  c->set_enabled(false);
  // With b enabled again and a still inactive, only the disabled canvas can keep b from being
  // drawn.
  b->set_enabled(true);
  EXPECT_TRUE(Quads().empty()) << "a disabled canvas draws nothing";
}

TEST_F(Drawing, RectMaskClipsAndCullsItsChildren) {
  Canvas* c = MakeCanvas();
  auto* view = MakeImage("View", c, {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 200}});
  view->gameObject()->AddComponent<RectMask2D>();
  MakeImage("Inside", view, {{0, 0}, {0, 0}, {0, 0}, {50, 50}, {300, 50}});
  MakeImage("Outside", view, {{0, 0}, {0, 0}, {0, 0}, {0, 400}, {50, 50}});
  auto q = Quads();
  // The view covers 100 to 300 on both axes. "Inside" runs from x = 150 to 450 and so overlaps it,
  // while "Outside" starts at y = 500 and is dropped entirely.
  ASSERT_EQ(q.size(), 2u) << "the view and the child that reaches into it";
  EXPECT_EQ(q[0].clip.width, 200) << "the mask's own graphic is clipped to itself";
  EXPECT_EQ(q[1].clip.x, 100);
  EXPECT_EQ(q[1].clip.y, 100);
  EXPECT_EQ(q[1].clip.width, 200);
  EXPECT_EQ(q[1].clip.height, 200);
  // Hit testing honours the mask: the part of "Inside" beyond the view is not there.
  EXPECT_EQ(events.Raycast({380, 175}), nullptr);
}

TEST_F(Drawing, RawImageShowsItsTextureWithUvRect) {
  Canvas* c = MakeCanvas();
  auto tex = std::make_shared<RenderTexture>(256, 256);
  auto* raw = MakeElement("Map", c)->AddComponent<RawImage>();
  raw->texture = tex;
  raw->uvRect = {0.25f, 0.25f, 0.5f, 0.5f};
  auto q = Quads();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].texture, tex.get());
  EXPECT_EQ(q[0].uv[0], (Vector2{0.25f, 0.25f}));
  // The rectangle is a corner and a size, so the far corner is 0.25 + 0.5 = 0.75.
  EXPECT_EQ(q[0].uv[2], (Vector2{0.75f, 0.75f}));
}

TEST_F(Drawing, DrawListMergesQuadsOfOneTexture) {
  Canvas* c = MakeCanvas();
  for (int i = 0; i < 3; ++i) MakeImage(std::string("I").append(std::to_string(i)), c);
  const DrawList2D& list = events.BuildDrawList();
  EXPECT_EQ(list.vertices.size(), 12u);
  EXPECT_EQ(list.indices.size(), 18u);
  // Images without a sprite have no texture and share the same clip, so three quads of 4 vertices
  // and 6 indices end up in one command.
  ASSERT_EQ(list.commands.size(), 1u);
  EXPECT_EQ(list.commands[0].texture, nullptr);
}

TEST_F(Drawing, ASmoothMiddleDrawsWithCornerColoursAtFullSizeOrLarger) {
  Canvas::SetScreenSize(1920, 1080);
  Canvas* c = MakeCanvas();
  // A 64x64 panel picture: a dark 15-pixel frame round a grey middle that lightens upwards,
  // cut with 16-pixel borders, so the middle cell's filter reaches the middle's pixels only.
  auto tex = std::make_shared<Texture2D>(64, 64, Color(0.2f, 0.2f, 0.2f, 1));
  tex->wrapMode = WrapMode::Clamp;
  // Grey covers texels 15 to 48, one more on each side than the middle cell's 16 to 47. A sample
  // on the cell's edge lies between two texels and blends in that extra one.
  for (int y = 15; y < 49; ++y)
    for (int x = 15; x < 49; ++x) tex->SetPixel(x, y, Color(0.5f + y / 255.0f, 0.6f, 0.6f, 1));
  tex->Apply();
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = tex;
  sprite->border = {16, 16, 16, 16};
  auto* panel = MakeImage("Panel", c, {{0, 0}, {0, 0}, {0, 0}, {500, 500}, {400, 300}});
  panel->sprite = sprite;
  panel->type = ImageType::Sliced;
  panel->color = {1, 0.5f, 1, 0.8f};
  const DrawList2D& list = events.BuildDrawList();
  int plain = 0, textured = 0;
  // A quad has six indices, so this counts quads whether or not they were merged. A sliced image
  // has nine cells: one middle and eight around it.
  for (const DrawCmd2D& cmd : list.commands) (cmd.texture ? textured : plain) += cmd.indexCount / 6;
  EXPECT_EQ(plain, 1) << "the middle cell only: the frame's cells reach the dark pixels";
  EXPECT_EQ(textured, 8);
  // One pixel less of grey and the middle's edge blends the frame in: textured again.
  for (int i = 15; i < 49; ++i) tex->SetPixel(i, 15, Color(0.2f, 0.2f, 0.2f, 1));
  tex->Apply();
  for (const DrawCmd2D& cmd : events.BuildDrawList().commands) EXPECT_NE(cmd.texture, nullptr);
  // Puts row 15 back to the same colour the first loop gave it, which makes the middle smooth
  // again.
  for (int i = 15; i < 49; ++i) tex->SetPixel(i, 15, Color(0.5f + 15 / 255.0f, 0.6f, 0.6f, 1));
  tex->Apply();
  // The loop below reads list, the reference taken from the first build, so it relies on this call
  // refilling the same object.
  events.BuildDrawList();
  bool found = false;
  for (const DrawCmd2D& cmd : list.commands) {
    if (cmd.texture) continue;
    // The picture's colour at each corner, times the image's.
    for (uint32_t k = 0; k < 6; ++k) {
      // Six indices name four corners, so two of them are checked twice.
      const Vertex2D& v = list.vertices[list.indices[cmd.firstIndex + k]];
      const Color want = tex->GetPixelBilinear(v.uv.x, v.uv.y) * panel->color;
      EXPECT_NEAR(v.color.r, want.r, 1e-5f);
      EXPECT_NEAR(v.color.g, want.g, 1e-5f);
      EXPECT_NEAR(v.color.a, want.a, 1e-5f);
    }
    const float bottom = list.vertices[list.indices[cmd.firstIndex]].color.r;
    // The quad's first index is a bottom corner and its third a top one. The middle spans 32 rows,
    // so red should rise by about 32 / 255 = 0.125, well above the 0.02 asked for.
    const float top = list.vertices[list.indices[cmd.firstIndex + 2]].color.r;
    EXPECT_GT(top, bottom + 0.02f) << "the middle lightens upwards";
    found = true;
  }
  // Without this the loop would pass unnoticed if no command came without a texture.
  EXPECT_TRUE(found);
  // Drawn smaller than the picture, the middle reads the smaller copies: it stays textured.
  panel->GetComponent<RectTransform>()->sizeDelta = {40, 40};
  const DrawList2D& small = events.BuildDrawList();
  for (const DrawCmd2D& cmd : small.commands) EXPECT_NE(cmd.texture, nullptr);
}

TEST_F(Drawing, ShadowAndOutlineDrawCopiesBehind) {
  Canvas* c = MakeCanvas();
  auto* img = MakeImage("I", c, {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {50, 50}});
  auto* shadow = img->gameObject()->AddComponent<Shadow>();
  shadow->effectDistance = {4, -4};
  auto q = Quads();
  // One copy and the image itself. The copy's corner is (100 + 4, 100 - 4), and it comes first so
  // that the image covers it.
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].pos[0], (Vector2{104, 96})) << "the shadow first, offset";
  EXPECT_EQ(q[0].color, (Color{0, 0, 0, 0.5f}));
  EXPECT_EQ(q[1].pos[0], (Vector2{100, 100}));
  // Switched off so that its copy is not counted with the outline's: the five quads are four
  // outline copies and the image.
  shadow->set_enabled(false);
  img->gameObject()->AddComponent<Outline>();
  EXPECT_EQ(Quads().size(), 5u);
}

TEST_F(Drawing, TurnedElementDrawsTurned) {
  Canvas* c = MakeCanvas();
  // The pivot is the centre, so (500, 500) is the point the element turns about and stays where it
  // is.
  auto* wheel = MakeImage("Wheel", c, {{0, 0}, {0, 0}, {0.5f, 0.5f}, {500, 500}, {200, 100}});
  wheel->transform()->set_localEulerAngles({0, 0, -90});  // a quarter turn clockwise
  auto q = Quads();
  ASSERT_EQ(q.size(), 1u);
  // The bottom-left corner (-100, -50) goes to (-50, +100) around the centre.
  EXPECT_NEAR(q[0].pos[0].x, 450, 1e-3f);
  // pos[0] stays the element's own bottom-left corner after the turn, which on screen is now the
  // top-left one: (500 - 50, 500 + 100).
  EXPECT_NEAR(q[0].pos[0].y, 600, 1e-3f);
}

}  // namespace
