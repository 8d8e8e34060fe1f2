// Scenes for render tests: an object that draws a mesh, and a small lit yard (a camera, a
// sun, a sky with haze, a textured ground and a few painted shapes).
#pragma once

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/lighting.h"
#include "engine/render/mesh_gen.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture_gen.h"

namespace furrow::test {

// An object at `at` (under `parent`, or a root) that draws `mesh` with `mat`.
inline MeshRenderer* Thing(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat, const Vector3& at = {},
                           GameObject* parent = nullptr) {
  auto* go = new GameObject("Thing");
  if (parent) go->transform()->SetParent(parent->transform(), false);
  go->transform()->set_localPosition(at);
  go->AddComponent<MeshFilter>()->sharedMesh = std::move(mesh);
  auto* r = go->AddComponent<MeshRenderer>();
  r->materials = {std::move(mat)};
  return r;
}

inline MeshRenderer* Painted(std::shared_ptr<Mesh> mesh, const Color& paint, std::shared_ptr<Material> mat,
                             const Vector3& at, GameObject* parent) {
  MeshGen::Paint(*mesh, paint);
  return Thing(std::move(mesh), std::move(mat), at, parent);
}

inline GameObject* BuildTestYard() {
  auto* root = new GameObject("Yard");
  auto* settings = root->AddComponent<RenderSettings>();
  settings->skyHorizonColor = {0.80f, 0.87f, 0.94f};
  settings->skyTopColor = {0.24f, 0.48f, 0.86f};
  settings->fogColor = {0.80f, 0.87f, 0.94f};
  settings->fogStartDistance = 30;
  settings->fogEndDistance = 160;

  auto* sun = new GameObject("Sun");
  sun->transform()->SetParent(root->transform(), false);
  sun->transform()->set_localEulerAngles({45, 100, 0});
  sun->AddComponent<Light>()->intensity = 1.2f;

  auto* camGo = new GameObject("Main Camera");
  camGo->tag = "MainCamera";
  camGo->transform()->set_position({-8, 6.5f, -12});
  auto* cam = camGo->AddComponent<Camera>();
  cam->fieldOfView = 50;
  cam->farClipPlane = 400;
  camGo->transform()->LookAt(Vector3{3.0f, 0.8f, 4.0f});

  auto ground = std::make_shared<Material>();
  ground->mainTexture = TextureGen::Grass(128, 1);
  ground->mainTextureScale = {80, 80};
  Thing(MeshGen::Plane(400, 400, 11, 11), ground, {}, root);
  auto paint = std::make_shared<Material>();
  Painted(MeshGen::Box({2, 2, 2}), {0.8f, 0.2f, 0.1f}, paint, {2, 1, 4}, root);
  Painted(MeshGen::Sphere(1.2f, 24, 16), {0.95f, 0.75f, 0.1f}, paint, {-1, 1.2f, 6}, root);
  Painted(MeshGen::Cylinder(0.5f, 3, 24, true), {0.3f, 0.4f, 0.9f}, paint, {5, 1.5f, 7}, root);
  return root;
}

}  // namespace furrow::test
