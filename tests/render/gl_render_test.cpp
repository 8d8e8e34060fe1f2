// Pictures drawn by the GL renderer offscreen: what ends up in pixels (vertex colours,
// shadows, the interface over the scene, a camera drawing into a texture).
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/lighting.h"
#include "engine/render/mesh_gen.h"
#include "engine/render/mesh_renderer.h"
#include "gl_fixture.h"
#include "scene_fixture.h"

namespace furrow {
namespace {

using test::Thing;

class GLRender : public ::testing::Test {
 protected:
  void SetUp() override {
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
  Color c = Pixel(160, 120);
  EXPECT_GT(c.r, 0.95f);
  EXPECT_LT(c.g, 0.05f);
}

TEST_F(GLRender, SplatGroundShowsTheLayerEachVertexColourPicks) {
  // Vertex columns at x = -10, -3.3, 3.3, 10: the left two unworked (base look), the right
  // two in the red channel (the cultivated layer).
  auto plane = MeshGen::Plane(20, 20, 4, 2);
  std::vector<Color> c(plane->vertexCount(), Color(0, 0, 0, 0));
  for (int i = 0; i < plane->vertexCount(); ++i)
    if (plane->vertices[i].x > 0.1f) c[i] = {1, 0, 0, 0};
  ASSERT_TRUE(plane->SetColors(c));
  auto mat = std::make_shared<Material>(Color::blue(), ShadingMode::Unlit);
  mat->vertexColors = VertexColorMode::Splat;
  mat->splat[0].color = Color::green();
  Thing(plane, mat);
  engine.Frame(1.0f / 60.0f);
  Vector3 base = cam->WorldToScreenPoint({-5, 0, 0}), worked = cam->WorldToScreenPoint({5, 0, 0});
  Color b = Pixel(static_cast<int>(base.x), static_cast<int>(base.y));
  Color w = Pixel(static_cast<int>(worked.x), static_cast<int>(worked.y));
  EXPECT_GT(b.b, 0.95f);
  EXPECT_LT(b.g, 0.05f);
  EXPECT_GT(w.g, 0.95f);
  EXPECT_LT(w.b, 0.05f);
}

TEST_F(GLRender, BackFacesAreCulledUnlessDoubleSided) {
  auto plane = MeshGen::Plane(40, 40, 2, 2);
  auto* r = Thing(plane, std::make_shared<Material>(Color::white(), ShadingMode::Unlit));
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
  Thing(MeshGen::Box({2, 0.5f, 2}), std::make_shared<Material>(Color::white()), {6, 3, 0});
  engine.Frame(1.0f / 60.0f);
  // The box floats 6 m right of the centre, between the sun and the ground. The camera sees
  // the ground under the box's near half past its side (the line of sight passes below it).
  Vector3 under = cam->WorldToScreenPoint({5.5f, 0, 0});
  Vector3 open = cam->WorldToScreenPoint({-6, 0, 0});
  Color shade = Pixel(static_cast<int>(under.x), static_cast<int>(under.y));
  Color lit = Pixel(static_cast<int>(open.x), static_cast<int>(open.y));
  EXPECT_LT(shade.r, lit.r * 0.8f) << "shadowed " << shade.r << " lit " << lit.r;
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
  atlas.filterMode = FilterMode::Point;
  quad(0, 0, 100, 100, Color::red(), nullptr, false, {});
  quad(200, 0, 300, 100, Color::green(), &atlas, true, {});
  quad(0, 150, 300, 240, Color::blue(), nullptr, false, {50, 150, 50, 90});  // clipped to x 50..100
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
  ui.AddQuad(p, uv, Color::white(), target.get(), false, {});
  gl.renderer->SetUiCallback([&] { return &ui; });
  engine.Frame(1.0f / 60.0f);
  Color c = Pixel(40, 40);
  EXPECT_GT(c.b, 0.95f);
  EXPECT_LT(c.r, 0.05f);
  EXPECT_LT(Pixel(200, 200).b, 0.05f) << "the main camera still clears to black";
}

}  // namespace
}  // namespace furrow
