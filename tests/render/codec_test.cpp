// Render components in content JSON: shapes, materials and textures by spec or name, and
// clear messages for bad data.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/reflect/registry.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_assets.h"
#include "engine/render/render_codecs.h"
#include "engine/render/render_types.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture_gen.h"
#include "game/register.h"
#include "tests/param_name.h"

namespace furrow {
namespace {

// RegisterAll runs before any load so that the component types and their fields are known to
// Reflect. The asset tables are reached through static calls and outlive a test, so they are
// cleared on both sides: a "Road" or "Badge" left by one test would otherwise be found by the
// next.
class CodecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAll();
    RenderAssets::Clear();
  }
  void TearDown() override { RenderAssets::Clear(); }
  template <class T>
  T* Load(const char* json) {
    // The engine member is constructed before the test body runs, so it already exists when this
    // object is made. The object is not deleted here, and callers keep a plain pointer to its
    // component.
    auto* go = new GameObject("Thing");
    T* c = go->AddComponent<T>();
    LoadContext ctx("test.json");
    // The name given to the context is what a load error reports as its file; BadContent checks
    // this with "farm.json".
    Reflect::ComponentFromJson(c, Json::parse(json), ctx);
    return c;
  }
  Engine engine;
};

TEST_F(CodecTest, MeshFilterBuildsAShapeAndEqualSpecsShareIt) {
  auto* a = Load<MeshFilter>(R"({"mesh": {"shape": "box", "size": [2, 1, 4]}})");
  auto* b = Load<MeshFilter>(R"({"mesh": {"shape": "box", "size": [2, 1, 4]}})");
  ASSERT_NE(a->sharedMesh, nullptr);
  EXPECT_EQ(a->sharedMesh.get(), b->sharedMesh.get()) << "shared, so they batch";
  // Extents are half sizes, so a box 4 deep has a z extent of 2.
  EXPECT_NEAR(a->sharedMesh->bounds().extents.z, 2, 1e-5f);
  // The mesh goes back out as the spec it was built from, not as vertices.
  Json back = Reflect::ComponentToJson(a);
  EXPECT_EQ(back["mesh"]["shape"], "box");
}

TEST_F(CodecTest, NamedMaterialsAreSharedByEveryReference) {
  // This load must come first: it defines "Road", and the second load refers to it by name alone.
  // A name that nothing has defined is an error, as the "Nowhere" case below shows.
  auto* a = Load<MeshRenderer>(R"({"materials": [{"name": "Road", "color": "#808080", "blend": "cutout",
                                    "texture": {"procedural": "checker", "size": 8, "cells": 2}}]})");
  auto* b = Load<MeshRenderer>(R"({"material": "Road"})");
  ASSERT_EQ(a->materials.size(), 1u);
  EXPECT_EQ(a->sharedMaterial().get(), b->sharedMaterial().get());
  EXPECT_EQ(a->sharedMaterial()->blend, BlendMode::Cutout);
  ASSERT_NE(a->sharedMaterial()->mainTexture, nullptr);
  EXPECT_EQ(a->sharedMaterial()->mainTexture->width(), 8);
  // A named material is written back as its name, so the reference survives a round trip instead
  // of becoming a second full spec.
  EXPECT_EQ(Reflect::ComponentToJson(b)["material"], "Road");
}

TEST_F(CodecTest, CameraTargetTextureIsNamedAndShared) {
  auto* cam = Load<Camera>(R"({"orthographic": true, "clearFlags": "SolidColor",
                               "targetTexture": {"name": "Minimap", "width": 256, "height": 256}})");
  EXPECT_TRUE(cam->orthographic);
  EXPECT_EQ(cam->clearFlags, CameraClearFlags::SolidColor);
  ASSERT_NE(cam->targetTexture, nullptr);
  EXPECT_EQ(RenderAssets::FindRenderTexture("Minimap"), cam->targetTexture);
}

TEST_F(CodecTest, SpriteRendererReadsItsSpriteAndTint) {
  // The generator has to be registered before the JSON that names it is loaded. It passes "width"
  // to Checker as a single size, so the texture is square and its height is 32 although the spec
  // gives no height.
  AddTextureGenerator("stripes", [](const ProceduralTexture& p) {
    return TextureGen::Checker(p.Int("width", 8, 1, 64), 1, p.ColorAt(0, Color::white()));
  });
  auto* s = Load<SpriteRenderer>(R"({"sprite": {"texture": {"procedural": "stripes", "width": 32},
                                     "pivot": [0.5, 0]}, "color": [1, 0.9, 0.2], "billboard": "Vertical"})");
  ASSERT_NE(s->sprite, nullptr);
  EXPECT_EQ(s->sprite->texture->height(), 32);
  EXPECT_EQ(s->billboard, SpriteBillboard::Vertical);
  EXPECT_FLOAT_EQ(s->color.b, 0.2f);
}

// The message serves twice: as the text searched for in the error and as part of the test's name.
struct BadCase {
  const char* json;
  const char* message;  // a part of the error
};

TEST_F(CodecTest, LazyArtIsMadeOnceWhenFirstAskedFor) {
  int made = 0;
  // One routine stands behind two names and must add an asset under each of them. It captures a
  // local counter by reference, so it must not run after this test has returned.
  RenderAssets::AddLazy({"Badge", "MenuBadge"}, [&made] {
    ++made;
    auto t = std::make_shared<Texture2D>(4, 4, Color::white());
    RenderAssets::AddTexture("MenuBadge", t);
    auto s = std::make_shared<Sprite>();
    s->texture = t;
    RenderAssets::AddSprite("Badge", s);
  });
  // Known answers for names still waiting without running their routine, which is why the count is
  // still 0 afterwards.
  EXPECT_TRUE(RenderAssets::Known("Badge"));
  EXPECT_FALSE(RenderAssets::Known("Medal"));
  EXPECT_EQ(made, 0) << "nothing is drawn before it is asked for";
  // This first lookup runs the routine, which also adds "MenuBadge"; the lookups that follow find
  // finished assets and leave the count at 1.
  auto sprite = RenderAssets::FindSprite("Badge");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(RenderAssets::FindTexture("MenuBadge"), sprite->texture);
  EXPECT_EQ(RenderAssets::FindSprite("Badge"), sprite);
  EXPECT_EQ(made, 1) << "one routine for both names, run once";
  EXPECT_EQ(RenderAssets::FindSprite("Medal"), nullptr);
  RenderAssets::AddLazy({"Plaque"}, [&made] { ++made; });
  RenderAssets::Clear();
  EXPECT_FALSE(RenderAssets::Known("Plaque")) << "clearing drops what waits too";
  EXPECT_EQ(made, 1);
}
class BadContent : public CodecTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadContent, FailsWithTheFileThePathAndWhatWasExpected) {
  auto* go = new GameObject("Thing");
  auto* r = go->AddComponent<MeshRenderer>();
  auto* f = go->AddComponent<MeshFilter>();
  Json j = Json::parse(GetParam().json);
  LoadContext ctx("farm.json");
  try {
    // A "mesh" key sends the case to the filter and anything else goes to the renderer, so a new
    // case about meshes needs that key at the top level.
    if (j.contains("mesh")) Reflect::ComponentFromJson(f, j, ctx);
    else Reflect::ComponentFromJson(r, j, ctx);
    FAIL() << "accepted " << GetParam().json;
  } catch (const LoadError& e) {
    std::string what = e.what();
    EXPECT_NE(what.find("farm.json"), std::string::npos) << what;
    EXPECT_NE(what.find(GetParam().message), std::string::npos) << what;
  }
}

// The index in front keeps the names unique, since two cases expect the same "inside the content
// folder" message.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadContent,
    ::testing::Values(BadCase{R"({"mesh": {"shape": "teapot"}})", "expected one of box"},
                      BadCase{R"({"mesh": {"shape": "box", "size": [1, -1, 1]}})", "positive"},
                      BadCase{R"({"mesh": {"shape": "sphere", "segments": 100000}})", "segments"},
                      BadCase{R"({"mesh": {"shape": "box", "colour": [1, 0, 0]}})", "unknown key"},
                      BadCase{R"({"mesh": "NoSuchMesh"})", "no mesh named"},
                      BadCase{R"({"material": "Nowhere"})", "no material named"},
                      BadCase{R"({"material": {"blend": "glass"}})", "expected one of opaque"},
                      BadCase{R"({"material": {"smoothness": 3}})", "smoothness"},
                      BadCase{R"({"material": {"texture": {"file": "../../etc/passwd"}}})", "inside the content folder"},
                      BadCase{R"({"material": {"texture": {"file": "/etc/passwd"}}})", "inside the content folder"},
                      BadCase{R"({"material": {"texture": {"file": "textures/missing.png"}}})", "cannot read"},
                      BadCase{R"({"material": {"splat": [{}, {}, {}, {}, {}]}})", "up to 4"},
                      BadCase{R"({"material": {"texture": {"procedural": "marble"}}})", "procedural: expected one of grass"},
                      BadCase{R"({"material": {"texture": {"procedural": "soil", "count": 0}}})", "count: expected an integer"}),
    [](const auto& info) { return std::to_string(info.index) + "_" + test::ParamName(info.param.message); });

}  // namespace
}  // namespace furrow
