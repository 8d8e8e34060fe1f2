// Pictures drawn by the GL renderer offscreen: what ends up in pixels (vertex colours,
// shadows, the interface over the scene, a camera drawing into a texture).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/lighting.h"
#include "engine/render/mesh_gen.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/quality.h"
#include "engine/platform/gl.h"
#include "gl_fixture.h"
#include "scene_fixture.h"

namespace furrow {
namespace {

using test::Thing;

// Each test gets its own engine, 320 x 240 window and camera 10 m above the origin. The black
// background makes undrawn pixels easy to tell apart, and fog is off so that colours arrive
// unchanged. The order of the members matters: gl comes after engine, so the renderer is destroyed
// while the engine still exists.
class GLRender : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so no test uses cam while it is
    // still null.
    if (!gl.Open(320, 240)) GTEST_SKIP() << "no GL context here: " << gl.error;
    auto* c = new GameObject("Camera");
    c->tag = "MainCamera";
    c->transform()->set_position({0, 10, 0});
    c->transform()->set_eulerAngles({90, 0, 0});  // looking straight down, +Z up the picture
    cam = c->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color::black();
    auto* rs = (new GameObject("Settings"))->AddComponent<RenderSettings>();
    rs->fog = false;
  }
  // Every call reads back the whole last frame, so a frame must be drawn first. Row 0 is the
  // bottom of the picture, the same origin the interface quads use.
  Color Pixel(int x, int y) {
    Texture2D frame;
    EXPECT_TRUE(gl.renderer->ReadFrame(frame));
    return frame.GetPixel(x, y);
  }
  Engine engine;
  OffscreenGL gl;
  Camera* cam = nullptr;
};

TEST_F(GLRender, VertexColoursReachThePicture) {
  auto plane = MeshGen::Plane(40, 40, 2, 2);
  MeshGen::Paint(*plane, {1, 0, 0, 1});
  Thing(plane, std::make_shared<Material>(Color::white(), ShadingMode::Unlit));
  engine.Frame(1.0f / 60.0f);
  // The middle of the 320 x 240 picture, straight below the camera.
  Color c = Pixel(160, 120);
  EXPECT_GT(c.r, 0.95f);
  EXPECT_LT(c.g, 0.05f);
}

TEST_F(GLRender, SplatGroundShowsTheLayerEachVertexColourPicks) {
  // Vertex columns at x = -10, -3.3, 3.3, 10: the left two unworked (base look), the right
  // two in the red channel (the cultivated layer).
  auto plane = MeshGen::Plane(20, 20, 4, 2);
  // All four channels at zero give no layer any weight, so the blue base colour shows there.
  std::vector<Color> c(plane->vertexCount(), Color(0, 0, 0, 0));
  for (int i = 0; i < plane->vertexCount(); ++i)
    if (plane->vertices[i].x > 0.1f) c[i] = {1, 0, 0, 0};
  ASSERT_TRUE(plane->SetColors(c));
  auto mat = std::make_shared<Material>(Color::blue(), ShadingMode::Unlit);
  mat->vertexColors = VertexColorMode::Splat;
  mat->splat[0].color = Color::green();
  Thing(plane, mat);
  engine.Frame(1.0f / 60.0f);
  // Both samples lie between two columns with equal colours: x = -5 between -10 and -3.3, x = 5
  // between 3.3 and 10. The blend from one look to the other happens between -3.3 and 3.3, where a
  // sample would give a mixture.
  Vector3 base = cam->WorldToScreenPoint({-5, 0, 0}), worked = cam->WorldToScreenPoint({5, 0, 0});
  Color b = Pixel(static_cast<int>(base.x), static_cast<int>(base.y));
  Color w = Pixel(static_cast<int>(worked.x), static_cast<int>(worked.y));
  EXPECT_GT(b.b, 0.95f);
  EXPECT_LT(b.g, 0.05f);
  EXPECT_GT(w.g, 0.95f);
  EXPECT_LT(w.b, 0.05f);
}

TEST_F(GLRender, EachFogKindFadesByItsOwnFormula) {
  // A white plane 10 m below the camera into black fog; the picture holds the square root
  // of the linear colour, the fog factor itself.
  auto* rs = FindObjectOfType<RenderSettings>();
  rs->fog = true;
  rs->fogColor = Color::black();
  rs->fogStartDistance = 0;
  rs->fogEndDistance = 20;
  rs->fogDensity = 0.05f;
  auto mat = std::make_shared<Material>(Color::white(), ShadingMode::Unlit);
  Thing(MeshGen::Plane(40, 40, 2, 2), mat);
  struct Case {
    FogMode mode;
    float factor;
  };
  // At 10 m the linear factor is (20 - 10) / 20 = 0.5. Density times distance is 0.05 * 10 = 0.5,
  // which gives exp(-0.5) and, squared first, exp(-0.25).
  const Case cases[] = {{FogMode::Linear, 0.5f}, {FogMode::Exponential, std::exp(-0.5f)},
                        {FogMode::ExponentialSquared, std::exp(-0.25f)}};
  for (const Case& c : cases) {
    rs->fogMode = c.mode;
    engine.Frame(1.0f / 60.0f);
    // The expected values are about 0.71, 0.78 and 0.88, far enough apart for a tolerance of 0.02
    // to tell the three formulas from each other.
    EXPECT_NEAR(Pixel(160, 120).r, std::sqrt(c.factor), 0.02f) << "fog kind " << static_cast<int>(c.mode);
  }
  // Fog stays on in the scene settings; just this material opts out.
  mat->fog = false;
  engine.Frame(1.0f / 60.0f);
  EXPECT_GT(Pixel(160, 120).r, 0.98f) << "a material can stay out of the fog";
}

TEST_F(GLRender, BackFacesAreCulledUnlessDoubleSided) {
  auto plane = MeshGen::Plane(40, 40, 2, 2);
  auto* r = Thing(plane, std::make_shared<Material>(Color::white(), ShadingMode::Unlit));
  // The camera now sees the back of the plane, so culling leaves the black background in the first
  // frame.
  r->transform()->set_eulerAngles({180, 0, 0});  // facing down, away from the camera
  engine.Frame(1.0f / 60.0f);
  EXPECT_LT(Pixel(160, 120).r, 0.05f);
  r->sharedMaterial()->doubleSided = true;
  engine.Frame(1.0f / 60.0f);
  EXPECT_GT(Pixel(160, 120).r, 0.95f);
}

TEST_F(GLRender, TheSunCastsAShadowUnderABox) {
  auto* sun = (new GameObject("Sun"))->AddComponent<Light>();
  sun->transform()->set_eulerAngles({90, 0, 0});  // straight down
  sun->shadowStrength = 1;
  Thing(MeshGen::Plane(40, 40, 2, 2), std::make_shared<Material>(Color::white()));
  // The box spans x 5 to 7 and y 2.75 to 3.25. The line from the camera to the ground at x = 5.5
  // is at about x = 4 when it comes down to the box's underside, so it passes beside the box.
  Thing(MeshGen::Box({2, 0.5f, 2}), std::make_shared<Material>(Color::white()), {6, 3, 0});
  engine.Frame(1.0f / 60.0f);
  // The box floats 6 m right of the centre, between the sun and the ground. The camera sees
  // the ground under the box's near half past its side (the line of sight passes below it).
  Vector3 under = cam->WorldToScreenPoint({5.5f, 0, 0});
  Vector3 open = cam->WorldToScreenPoint({-6, 0, 0});
  Color shade = Pixel(static_cast<int>(under.x), static_cast<int>(under.y));
  Color lit = Pixel(static_cast<int>(open.x), static_cast<int>(open.y));
  // Shade is compared with lit ground and not with black, because ambient light may still reach
  // the shadow.
  EXPECT_LT(shade.r, lit.r * 0.8f) << "shadowed " << shade.r << " lit " << lit.r;
}

TEST_F(GLRender, TheLowTierLightsAtTheCornersAsTheHighTierDoesAtEveryPixel) {
  auto* sun = (new GameObject("Sun"))->AddComponent<Light>();
  sun->transform()->set_eulerAngles({50, 30, 0});
  auto* rs = FindObjectOfType<RenderSettings>();
  rs->ambientSkyColor = Color(0.3f, 0.35f, 0.45f, 1);
  rs->ambientGroundColor = Color(0.2f, 0.15f, 0.1f, 1);
  auto matte = std::make_shared<Material>(Color(0.7f, 0.5f, 0.3f, 1));
  // With no smoothness, a flat face under a directional sun has one colour all over, so lighting
  // its corners gives the same result as lighting each pixel. A highlight depends on the view
  // direction and would vary across the face.
  matte->smoothness = 0;
  // The ground faces up; the box's faces each take the sun and the sky differently.
  Thing(MeshGen::Plane(40, 40, 2, 2), matte);
  Thing(MeshGen::Box({3, 3, 3}), matte, {-5, 1.5f, 3});
  cam->transform()->set_position({0, 8, -10});
  cam->transform()->set_eulerAngles({40, 0, 0});
  // The ground, then the middle of the box's top, front and right faces; the box spans x -6.5 to
  // -3.5, y 0 to 3 and z 1.5 to 4.5. Staying away from edges matters because the low tier also
  // draws the scene at a smaller scale.
  const Vector3 spots[] = {{4, 0, -2}, {-5, 3, 3}, {-5, 1.5f, 1.5f}, {-3.5f, 1.5f, 3}};
  auto shoot = [&](std::vector<Color>& out) {
    engine.Frame(1.0f / 60.0f);
    for (const Vector3& p : spots) {
      Vector3 s = cam->WorldToScreenPoint(p);
      out.push_back(Pixel(static_cast<int>(s.x), static_cast<int>(s.y)));
    }
  };
  std::vector<Color> high, low;
  // Shadows are switched off in the high tier because the low tier has none; otherwise the
  // comparison would measure shadows as well as lighting.
  RenderQuality perPixel = QualityOf(QualityTier::High);
  perPixel.shadows = false;
  gl.renderer->SetQuality(perPixel);
  shoot(high);
  gl.renderer->SetQuality(QualityOf(QualityTier::Low));
  shoot(low);
  for (size_t i = 0; i < high.size(); ++i) {
    EXPECT_NEAR(low[i].r, high[i].r, 0.02f) << "spot " << i;
    EXPECT_NEAR(low[i].g, high[i].g, 0.02f) << "spot " << i;
    EXPECT_NEAR(low[i].b, high[i].b, 0.02f) << "spot " << i;
  }
  // Without this check the test would also pass if both tiers drew every face in one flat colour.
  EXPECT_GT(std::fabs(high[1].r - high[2].r), 0.05f) << "the box's faces are lit differently";
}

TEST_F(GLRender, AFrameNobodyReadsGoesStraightToTheWindowLookingTheSame) {
  auto plane = MeshGen::Plane(40, 40, 2, 2);
  MeshGen::Paint(*plane, {1, 0.5f, 0, 1});
  Thing(plane, std::make_shared<Material>(Color::white(), ShadingMode::Unlit));
  DrawList2D ui;
  const Vector2 p[4] = {{10, 10}, {110, 10}, {110, 60}, {10, 60}};
  const Vector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Half-transparent blue makes the result depend on blending, so both routes must combine the
  // interface with the scene in the same way.
  ui.AddQuad(p, uv, Color(0, 0, 1, 0.5f), nullptr, false, {});
  gl.renderer->SetUiDrawList(&ui);
  gl.renderer->SetQuality(QualityOf(QualityTier::Low));
  gl.renderer->autoPresent = true;  // shown in the window (drawn by hand below, not presented)
  // Framebuffer 0 is the window itself, so this looks at what was really drawn there without going
  // through ReadFrame.
  auto window = [&] {
    std::vector<uint8_t> px(320 * 240 * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadPixels(0, 0, 320, 240, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
  };
  // RenderFrame is called directly so that nothing is presented before the window is read; after a
  // buffer swap the back buffer's contents are undefined.
  gl.renderer->RenderFrame();
  Texture2D kept;
  ASSERT_TRUE(gl.renderer->ReadFrame(kept));
  gl.renderer->keepFrame = false;
  gl.renderer->RenderFrame();
  EXPECT_FALSE(gl.renderer->ReadFrame(kept)) << "the frame went to the window, not kept";
  std::vector<uint8_t> shown = window();
  int worst = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      Color k = kept.GetPixel(x, y);
      const uint8_t* w = &shown[(y * 320 + x) * 4];
      // Red, green and blue are read as consecutive floats starting at r and rounded to bytes.
      // Alpha is not compared.
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(static_cast<int>(std::lround((&k.r)[c] * 255)) - w[c]));
    }
  EXPECT_LE(worst, 1) << "the window shows what the kept frame held";
  // Row 30, column 50 is inside the quad, and + 2 picks the blue byte. The plane's own colour has
  // no blue, so any blue here comes from the interface.
  EXPECT_GT(shown[(30 * 320 + 50) * 4 + 2], 100) << "the interface is drawn over the scene";
  gl.renderer->keepFrame = true;
  gl.renderer->RenderFrame();
  EXPECT_TRUE(gl.renderer->ReadFrame(kept));
}

TEST_F(GLRender, TheInterfaceDrawsOverTheSceneWithClipsAndAlphaAtlases) {
  DrawList2D ui;
  auto quad = [&](float x0, float y0, float x1, float y1, const Color& c, const Texture* t, bool alpha, Rect clip) {
    const Vector2 p[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    const Vector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    ui.AddQuad(p, uv, c, t, alpha, clip);
  };
  // An "atlas" whose colour is black but whose alpha is coverage: left half empty.
  Texture2D atlas(2, 1, Color(0, 0, 0, 1));
  atlas.SetPixel(0, 0, Color(0, 0, 0, 0));
  // Point sampling keeps a sharp border between the empty and the full texel, at x = 250 on the
  // quad below. The samples at 220 and 280 are then clearly on one side or the other.
  atlas.filterMode = FilterMode::Point;
  quad(0, 0, 100, 100, Color::red(), nullptr, false, {});
  quad(200, 0, 300, 100, Color::green(), &atlas, true, {});
  // The clip is x, y, width, height. The samples at x = 20 and x = 150 are inside the quad but
  // outside the clip, so they show that the clip and not the quad's edge removes the colour.
  quad(0, 150, 300, 240, Color::blue(), nullptr, false, {50, 150, 50, 90});  // clipped to x 50..100
  // The renderer is given a pointer, so the list and the atlas it refers to must stay alive until
  // the frame is drawn.
  gl.renderer->SetUiDrawList(&ui);
  engine.Frame(1.0f / 60.0f);
  EXPECT_GT(Pixel(50, 50).r, 0.95f);
  EXPECT_LT(Pixel(220, 50).g, 0.05f) << "no coverage: nothing drawn";
  EXPECT_GT(Pixel(280, 50).g, 0.95f) << "alpha-only atlases take the vertex colour";
  EXPECT_GT(Pixel(75, 200).b, 0.95f);
  EXPECT_LT(Pixel(20, 200).b, 0.05f) << "outside the clip";
  EXPECT_LT(Pixel(150, 200).b, 0.05f) << "outside the clip";
}

TEST_F(GLRender, ACameraDrawsIntoARenderTextureTheInterfaceShows) {
  auto target = std::make_shared<RenderTexture>(64, 64);
  auto* mapGo = new GameObject("Minimap");
  // The scene holds no meshes, so this camera's picture is nothing but its blue clear colour.
  mapGo->transform()->set_position({0, 50, 0});
  mapGo->transform()->set_eulerAngles({90, 0, 0});
  auto* map = mapGo->AddComponent<Camera>();
  map->targetTexture = target;
  map->clearFlags = CameraClearFlags::SolidColor;
  map->backgroundColor = Color::blue();
  map->depth = -1;
  DrawList2D ui;
  const Vector2 p[4] = {{10, 10}, {74, 10}, {74, 74}, {10, 74}};
  const Vector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // The quad is 64 pixels on a side, as large as the texture, so one texel covers one pixel.
  ui.AddQuad(p, uv, Color::white(), target.get(), false, {});
  // Here the list comes from a callback instead of SetUiDrawList; the lambda returns the address
  // of a local, which must outlive the frame.
  gl.renderer->SetUiCallback([&] { return &ui; });
  engine.Frame(1.0f / 60.0f);
  Color c = Pixel(40, 40);
  EXPECT_GT(c.b, 0.95f);
  EXPECT_LT(c.r, 0.05f);
  EXPECT_LT(Pixel(200, 200).b, 0.05f) << "the main camera still clears to black";
}

}  // namespace
}  // namespace furrow
