// Renderer components: shared versus own materials and meshes, batching into instanced
// draws, the null renderer, particles.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_gen.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"

#include "scene_fixture.h"

namespace furrow {
namespace {

using test::Thing;

// Builds small scenes and checks what the renderer would draw from them, without needing a GL
// context. The fixture owns an Engine and puts a camera at (0, 5, -20) looking at the origin on a
// 1280 x 720 screen; tests add objects around the origin with Thing. Some then question the
// component itself (its material, its mesh, its particles), while others pass the camera and an
// empty DrawQueue to Renderer::Gather and read back batches and sorted instances. The last test
// feeds quads straight into a DrawList2D and needs no scene.
class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Camera::SetScreenSize(1280, 720);
    auto* c = new GameObject("Camera");
    c->tag = "MainCamera";
    c->transform()->set_position({0, 5, -20});
    c->transform()->LookAt(Vector3::zero());
    cam = c->AddComponent<Camera>();
  }
  Engine engine;
  Camera* cam = nullptr;
};

TEST_F(SceneTest, MaterialMakesAnOwnCopySharedMaterialDoesNot) {
  auto shared = std::make_shared<Material>(Color::red());
  shared->name = "Road";
  MeshRenderer* a = Thing(MeshGen::Box(), shared, {0, 0, 0});
  MeshRenderer* b = Thing(MeshGen::Box(), shared, {2, 0, 0});
  // The first call to material() makes the copy and later calls return that same pointer, so an
  // edit through it reaches this renderer alone.
  Material* own = a->material();
  EXPECT_NE(own, shared.get());
  EXPECT_EQ(own->color, Color::red()) << "the copy starts as the shared one";
  EXPECT_EQ(own->name, "Road (Instance)");
  EXPECT_EQ(a->material(), own) << "one copy per renderer, made once";
  own->color = Color::blue();
  EXPECT_EQ(shared->color, Color::red());
  // The shared one still reaches every renderer that did not make its own.
  b->sharedMaterial()->color = Color::green();
  EXPECT_EQ(b->sharedMaterial().get(), shared.get());
  EXPECT_EQ(a->material()->color, Color::blue());
  // Setting a shared material again drops the own copy.
  a->set_sharedMaterial(shared);
  EXPECT_EQ(a->sharedMaterial().get(), shared.get());
  // With the old copy dropped, asking for material() again must still give something other than
  // the shared object.
  EXPECT_NE(a->material(), shared.get());
}

TEST_F(SceneTest, MeshFilterMeshIsAnOwnCopyForPainting) {
  auto grid = MeshGen::Plane(2, 2, 3, 3);
  MeshRenderer* a = Thing(grid, std::make_shared<Material>(), {0, 0, 0});
  MeshRenderer* b = Thing(grid, std::make_shared<Material>(), {3, 0, 0});
  Mesh* own = a->filter()->mesh();
  EXPECT_NE(own, grid.get());
  // SetColors gets one colour per vertex and reports whether it took them, so a refusal stops the
  // test before the sharing checks below.
  ASSERT_TRUE(own->SetColors(std::vector<Color>(own->vertexCount(), Color::red())));
  EXPECT_TRUE(grid->colors.empty()) << "the shared mesh is untouched";
  // Only a asked for mesh(), so b's filter still points at the very grid both were built from.
  EXPECT_EQ(b->filter()->sharedMesh.get(), grid.get());
  EXPECT_EQ(a->filter()->mesh(), own);
}

TEST_F(SceneTest, AnOverlayMeshReplacesTheVertexColoursDrawn) {
  auto grid = MeshGen::Plane(2, 2, 3, 3);
  MeshRenderer* r = Thing(grid, std::make_shared<Material>(), {0, 0, 0});
  EXPECT_EQ(r->DrawnMesh(), grid.get());
  // Copied from the grid so that the vertex counts agree, which is what lets the overlay's colours
  // be used.
  auto overlay = std::make_shared<Mesh>(*grid);
  overlay->SetColors(std::vector<Color>(overlay->vertexCount(), Color::green()));
  r->SetAdditionalVertexStreamsMesh(overlay);
  const Mesh* drawn = r->DrawnMesh();
  ASSERT_NE(drawn, grid.get());
  EXPECT_EQ(drawn->vertices, grid->vertices);
  EXPECT_EQ(drawn->colors, overlay->colors);
  overlay->colors[0] = Color::red();
  // The colour was written straight into the array, so the mesh is told of the change before the
  // drawn mesh is asked for again.
  overlay->MarkChanged();
  EXPECT_EQ(r->DrawnMesh()->colors[0], Color::red()) << "later edits of the overlay show";
  auto wrong = MeshGen::Box();
  MeshGen::Paint(*wrong, Color::blue());
  r->SetAdditionalVertexStreamsMesh(wrong);
  EXPECT_EQ(r->DrawnMesh(), grid.get()) << "an overlay of another vertex count is ignored";
}

TEST_F(SceneTest, RenderersSharingMeshAndMaterialBatchIntoOneInstancedDraw) {
  auto box = MeshGen::Box();
  auto mat = std::make_shared<Material>();
  // Integer division lays out a 10 x 10 grid: i = 37 gives x = 7 - 5 = 2 and z = 3 - 5 = -2. Both
  // axes run from -5 to 4, well within the camera's view.
  for (int i = 0; i < 100; ++i) Thing(box, mat, {(i % 10) - 5.0f, 0, (i / 10) - 5.0f});
  Thing(box, std::make_shared<Material>(), {0, 3, 0});  // another material: its own batch
  Thing(box, mat, {0, -500, 0});                       // off screen: culled
  DrawQueue q;
  Renderer::Gather(*cam, q);
  // One batch holds the hundred boxes and the other the single box with its own material. The
  // culled box appears in neither the batch totals nor the instance list, hence 101 and not 102.
  ASSERT_EQ(q.batches.size(), 2u);
  int total = 0;
  for (const DrawBatch& b : q.batches) total += b.instanceCount;
  EXPECT_EQ(total, 101);
  EXPECT_EQ(q.sortedInstances.size(), 101u);
}

TEST_F(SceneTest, DisabledRenderersAndInactiveObjectsAndMaskedLayersAreNotDrawn) {
  auto box = MeshGen::Box();
  auto mat = std::make_shared<Material>();
  MeshRenderer* off = Thing(box, mat, {0, 0, 0});
  MeshRenderer* hidden = Thing(box, mat, {1, 0, 0});
  MeshRenderer* layered = Thing(box, mat, {2, 0, 0});
  Thing(box, mat, {3, 0, 0});
  off->set_enabled(false);
  hidden->gameObject()->SetActive(false);
  layered->gameObject()->layer = 7;
  // Clears bit 7 alone, so layer 7 is skipped and the other layers stay visible. Each of the first
  // three boxes is left out for a different reason, and only the one at x = 3 remains.
  cam->cullingMask = ~(1 << 7);
  DrawQueue q;
  Renderer::Gather(*cam, q);
  ASSERT_EQ(q.batches.size(), 1u);
  EXPECT_EQ(q.batches[0].instanceCount, 1u);
}

TEST_F(SceneTest, SpritesWithDifferentTintsShareABatch) {
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = std::make_shared<Texture2D>(8, 16);
  for (int i = 0; i < 20; ++i) {
    auto* go = new GameObject("Plant");
    go->transform()->set_position({i * 0.5f - 5, 0, 0});
    auto* s = go->AddComponent<SpriteRenderer>();
    s->sprite = sprite;
    // i / 19.0f runs from exactly 0 to exactly 1 over the twenty sprites, so the first is pure
    // green and the last pure yellow. The tint is kept per instance, which is why twenty colours
    // still fit one batch.
    s->color = Color::Lerp(Color::green(), Color::yellow(), i / 19.0f);
  }
  DrawQueue q;
  Renderer::Gather(*cam, q);
  ASSERT_EQ(q.batches.size(), 1u);
  EXPECT_EQ(q.batches[0].instanceCount, 20u);
  EXPECT_EQ(q.sortedInstances.front().color, Color::green());
  EXPECT_EQ(q.sortedInstances.back().color, Color::yellow());
}

TEST_F(SceneTest, TransparentThingsDrawAfterOpaqueOnesFarthestFirst) {
  auto box = MeshGen::Box();
  auto glass = std::make_shared<Material>();
  glass->blend = BlendMode::Transparent;
  // Both glass boxes are made before the opaque one, and the near one before the far one, so
  // creation order would fail the checks below. Seen from z = -20, the box at z = 8 is the
  // farther.
  Thing(box, glass, {0, 0, -5});
  Thing(box, glass, {0, 0, 8});
  Thing(box, std::make_shared<Material>(), {0, 0, 0});
  DrawQueue q;
  Renderer::Gather(*cam, q);
  ASSERT_EQ(q.batches.size(), 2u) << "the two glass boxes in a row merge";
  EXPECT_FALSE(q.batches[0].transparent);
  EXPECT_TRUE(q.batches[1].transparent);
  // Instance 0 is the opaque box, so instance 1 is the first glass one; m[14] is the z part of its
  // position.
  EXPECT_NEAR(q.sortedInstances[1].model.m[14], 8, 1e-4f) << "the far one first";
}

TEST_F(SceneTest, TheNullRendererTakesEveryCallAndDrawsNothing) {
  auto r = Renderer::CreateNull();
  EXPECT_TRUE(r->IsNull());
  r->Attach();
  // A box in plain view and a UI list give the frame something to draw, so zero draw calls below
  // means more than an empty scene.
  Thing(MeshGen::Box(), std::make_shared<Material>(), {0, 0, 0});
  DrawList2D ui;
  r->SetUiDrawList(&ui);
  engine.Frame(1.0f / 60.0f);
  r->DrawUi(ui);
  r->Present();
  Texture2D t;
  EXPECT_FALSE(r->ReadFrame(t));
  EXPECT_FALSE(r->Screenshot(::testing::TempDir() + "never.png"));
  EXPECT_EQ(r->Stats().drawCalls, 0);
}

TEST_F(SceneTest, ParticlesPlayStopAndFadeOut) {
  auto* go = new GameObject("Dust");
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->emissionRate = 100;
  ps->startLifetime = 0.5f;
  ps->gravity = {0, -9.81f, 0};
  EXPECT_TRUE(ps->isPlaying()) << "plays on awake";
  for (int i = 0; i < 10; ++i) ps->Simulate(0.02f);
  // 100 a second over 10 steps of 0.02 s makes 20, give or take one for rounding. Only 0.2 s have
  // passed, so none has reached its 0.5 s lifetime.
  EXPECT_NEAR(ps->particleCount(), 20, 1);
  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
  int before = ps->particleCount();
  ps->Simulate(0.02f);
  EXPECT_LE(ps->particleCount(), before) << "no new ones";
  // 40 more steps are 0.8 s, longer than the 0.5 s lifetime, so even the youngest particle is
  // gone.
  for (int i = 0; i < 40; ++i) ps->Simulate(0.02f);
  EXPECT_EQ(ps->particleCount(), 0) << "all lived out";
  ps->maxParticles = 5;
  // Emit works on a stopped system too, but maxParticles holds the 50 asked for down to 5.
  ps->Emit(50);
  EXPECT_EQ(ps->particleCount(), 5);
  ps->Simulate(std::nanf(""));
  EXPECT_EQ(ps->particleCount(), 5) << "a bad time step changes nothing";
}

TEST(DrawList2D, QuadsMergeWhileTextureAndClipMatch) {
  DrawList2D list;
  Texture2D atlas(4, 4);
  const Vector2 p[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const Vector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  list.AddQuad(p, uv, Color::white(), &atlas, true, {});
  list.AddQuad(p, uv, Color::red(), &atlas, true, {});
  list.AddQuad(p, uv, Color::red(), nullptr, false, {});
  list.AddQuad(p, uv, Color::red(), nullptr, false, {0, 0, 5, 5});
  // The first two quads merge although their tints differ, because colour is stored per vertex.
  // The third changes the texture and the fourth the clip, so the commands hold 12, 6 and 6
  // indices and the last starts at 18.
  ASSERT_EQ(list.commands.size(), 3u);
  EXPECT_EQ(list.commands[0].indexCount, 12u);
  EXPECT_EQ(list.commands[2].firstIndex, 18u);
  EXPECT_EQ(list.vertices.size(), 16u);
  EXPECT_EQ(list.indices[6], 4u) << "indices point at the second quad's vertices";
  EXPECT_EQ(list.vertices[4].color, Color::red());
}

}  // namespace
}  // namespace furrow
