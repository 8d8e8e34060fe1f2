#include "game/world/harvester_art.h"

#include <cmath>

#include "engine/render/mesh_gen.h"
#include "engine/render/render_assets.h"

namespace furrow {

namespace HarvesterArt {

namespace {
const Quaternion kAlongX = Quaternion::Euler(0, 0, 90);  // a Y-axis cylinder onto X
const Quaternion kAlongZ = Quaternion::Euler(90, 0, 0);  // a Y-axis cylinder onto Z
const Color kDark{0.18f, 0.18f, 0.2f};
const Color kYellow{0.97f, 0.8f, 0.12f};
const Color kGlass{0.32f, 0.45f, 0.55f};
const Color kWhite{0.95f, 0.95f, 0.92f};
const Color kSteel{0.62f, 0.64f, 0.66f};

Color Shade(const Color& c, float s) { return {c.r * s, c.g * s, c.b * s, c.a}; }
}  // namespace

std::shared_ptr<Mesh> Glass() {
  MeshBuilder b;
  b.Add(MeshGen::Box({1.7f, 1.25f, 1.6f}), {0, 4.15f, 1.25f}, {}, {0.55f, 0.72f, 0.82f, 0.28f});
  auto m = b.Build();
  m->name = "HarvesterGlass";
  return m;
}

std::shared_ptr<Mesh> Body(const Color& paint, bool glass) {
  MeshBuilder b;
  const Color lamp{1.0f, 0.95f, 0.7f}, grain{0.93f, 0.77f, 0.32f};
  // Frame, axle housings and the feeder throat that carries the crop up from the header.
  b.Add(MeshGen::Box({2.0f, 0.5f, 5.6f}), {0, 0.95f, -0.5f}, {}, kDark);
  b.Add(MeshGen::Box({3.0f, 0.3f, 0.4f}), {0, 0.8f, 1.2f}, {}, kDark);
  b.Add(MeshGen::Box({2.2f, 0.25f, 0.3f}), {0, 0.55f, -2.6f}, {}, kDark);
  b.Add(MeshGen::Box({1.3f, 0.75f, 1.9f}), {0, 1.25f, 2.55f}, Quaternion::Euler(-14, 0, 0), paint);
  b.Add(MeshGen::Box({1.36f, 0.08f, 1.95f}), {0, 1.64f, 2.5f}, Quaternion::Euler(-14, 0, 0), Shade(paint, 0.8f));
  // The threshing body: tall sides, a yellow stripe and a darker skirt.
  b.Add(MeshGen::Box({2.5f, 2.1f, 5.0f}), {0, 2.15f, -0.6f}, {}, paint);
  b.Add(MeshGen::Box({2.54f, 0.16f, 5.04f}), {0, 2.35f, -0.6f}, {}, kYellow);
  b.Add(MeshGen::Box({2.54f, 0.3f, 5.04f}), {0, 1.2f, -0.6f}, {}, Shade(paint, 0.7f));
  for (float x : {-1.27f, 1.27f}) {
    // Inspection doors and louvres on both sides.
    for (int i = 0; i < 3; ++i)
      b.Add(MeshGen::Box({0.04f, 0.9f, 1.1f}), {x, 1.8f, -2.3f + static_cast<float>(i) * 1.35f}, {}, Shade(paint, 0.85f));
    for (int i = 0; i < 5; ++i)
      b.Add(MeshGen::Box({0.05f, 0.05f, 1.0f}), {x, 2.6f + static_cast<float>(i) * 0.12f, -2.4f}, {}, kDark);
  }
  // Engine deck and exhaust at the back, the straw chopper under the tail.
  b.Add(MeshGen::Box({2.3f, 0.5f, 1.6f}), {0, 3.45f, -2.3f}, {}, Shade(paint, 0.9f));
  b.Add(MeshGen::Box({2.0f, 0.5f, 0.06f}), {0, 3.45f, -3.11f}, {}, kDark);
  b.Add(MeshGen::Cylinder(0.09f, 1.1f, 12), {0.8f, 4.15f, -2.6f}, {}, kDark);
  b.Add(MeshGen::Cylinder(0.12f, 0.1f, 12), {0.8f, 4.72f, -2.6f}, {}, kDark);
  b.Add(MeshGen::Box({2.3f, 0.55f, 0.6f}), {0, 1.35f, -3.3f}, Quaternion::Euler(20, 0, 0), Shade(paint, 0.75f));
  b.Add(MeshGen::Box({1.9f, 0.12f, 0.5f}), {0, 0.98f, -3.45f}, {}, kDark);
  for (float x : {-0.5f, 0.5f}) b.Add(MeshGen::Cylinder(0.32f, 0.06f, 14), {x, 0.9f, -3.45f}, {}, kSteel);
  for (float x : {-1.05f, 1.05f}) b.Add(MeshGen::Box({0.22f, 0.14f, 0.06f}), {x, 2.9f, -3.13f}, {}, {0.85f, 0.1f, 0.08f});
  // Grain tank behind the cab: walls with a yellow rim, grain showing over the top.
  b.Add(MeshGen::Box({2.4f, 1.0f, 2.4f}), {0, 3.7f, -0.75f}, {}, paint);
  b.Add(MeshGen::Box({2.5f, 0.1f, 2.5f}), {0, 4.22f, -0.75f}, {}, kYellow);
  b.Add(MeshGen::Box({2.2f, 0.12f, 2.2f}), {0, 4.2f, -0.75f}, {}, grain);
  b.Add(MeshGen::Sphere(0.9f, 16, 8), {0, 4.18f, -0.75f}, {}, grain, {1.2f, 0.3f, 1.2f});
  // Cab over the front: floor, pillars, glass, a white roof, lamps and a beacon.
  b.Add(MeshGen::Box({1.9f, 0.35f, 1.9f}), {0, 3.38f, 1.2f}, {}, paint);
  if (glass) b.Add(MeshGen::Box({1.7f, 1.25f, 1.6f}), {0, 4.15f, 1.25f}, {}, kGlass);
  for (float x : {-0.86f, 0.86f})
    for (float z : {0.44f, 2.06f}) b.Add(MeshGen::Box({0.08f, 1.28f, 0.08f}), {x, 4.15f, z}, {}, kDark);
  b.Add(MeshGen::Box({2.0f, 0.16f, 1.95f}), {0, 4.84f, 1.25f}, {}, kWhite);
  b.Add(MeshGen::Box({2.04f, 0.06f, 1.99f}), {0, 4.74f, 1.25f}, {}, paint);
  for (float x : {-0.6f, -0.2f, 0.2f, 0.6f}) b.Add(MeshGen::Box({0.22f, 0.12f, 0.06f}), {x, 4.8f, 2.26f}, {}, lamp);
  b.Add(MeshGen::Box({0.16f, 0.12f, 0.16f}), {0.7f, 5.0f, 0.5f}, {}, {1.0f, 0.55f, 0.1f});
  b.Add(MeshGen::Box({0.5f, 0.05f, 0.7f}), {-0.65f, 4.15f, 2.1f}, Quaternion::Euler(-30, 0, 0), kDark);  // mirror arm
  // Ladder and platform up the left side to the cab door.
  b.Add(MeshGen::Box({0.7f, 0.06f, 0.9f}), {-1.55f, 3.2f, 1.45f}, {}, kDark);
  for (float z : {1.05f, 1.85f}) b.Add(MeshGen::Box({0.05f, 1.0f, 0.05f}), {-1.85f, 3.7f, z}, {}, kYellow);
  b.Add(MeshGen::Box({0.05f, 0.05f, 0.85f}), {-1.85f, 4.2f, 1.45f}, {}, kYellow);
  for (int i = 0; i < 6; ++i)
    b.Add(MeshGen::Box({0.5f, 0.04f, 0.06f}), {-1.6f, 0.7f + static_cast<float>(i) * 0.42f, 2.05f - static_cast<float>(i) * 0.04f}, {}, kDark);
  for (float x : {-1.35f, -1.85f}) b.Add(MeshGen::Box({0.05f, 2.6f, 0.05f}), {x, 1.9f, 1.95f}, Quaternion::Euler(-5, 0, 0), kDark);
  // The rest the pipe lies on when folded, at the front left.
  b.Add(MeshGen::Box({0.5f, 0.6f, 0.12f}), {-1.3f, 3.4f, 2.15f}, {}, kDark);
  // Mudguards over the big front wheels.
  for (float x : {-1.45f, 1.45f}) b.Add(MeshGen::Box({0.75f, 0.1f, 1.9f}), {x, 1.82f, 1.2f}, {}, paint);
  auto m = b.Build();
  m->name = "HarvesterBody";
  return m;
}

std::shared_ptr<Mesh> Header(const Color& paint) {
  MeshBuilder b;
  const float half = 3.0f;
  // The trough: back wall, floor and the end plates with their crop dividers.
  b.Add(MeshGen::Box({2 * half, 0.95f, 0.14f}), {0, 0.62f, -0.6f}, Quaternion::Euler(-12, 0, 0), paint);
  b.Add(MeshGen::Box({2 * half, 0.08f, 1.3f}), {0, 0.16f, 0.0f}, {}, Shade(paint, 0.8f));
  b.Add(MeshGen::Box({2 * half, 0.12f, 0.16f}), {0, 1.1f, -0.72f}, {}, kYellow);
  for (float s : {-1.0f, 1.0f}) {
    b.Add(MeshGen::Box({0.1f, 0.85f, 1.45f}), {s * half, 0.5f, -0.05f}, {}, paint);
    b.Add(MeshGen::Cone(0.2f, 1.0f, 10), {s * half, 0.25f, 1.05f}, Quaternion::Euler(90, 0, 0), kYellow);
  }
  // The knife along the front edge, with guards.
  b.Add(MeshGen::Box({2 * half, 0.05f, 0.12f}), {0, 0.14f, 0.66f}, {}, kDark);
  for (int i = 0; i <= 40; ++i)
    b.Add(MeshGen::Box({0.05f, 0.04f, 0.2f}), {-half + static_cast<float>(i) * (2 * half / 40.0f), 0.13f, 0.78f}, {}, kSteel);
  // The auger that draws the crop into the middle, with its flights.
  b.Add(MeshGen::Cylinder(0.22f, 2 * half - 0.2f, 18), {0, 0.42f, -0.25f}, kAlongX, kYellow);
  for (int i = 0; i < 16; ++i) {
    float x = -half + 0.3f + static_cast<float>(i) * ((2 * half - 0.6f) / 15.0f);
    if (std::fabs(x) < 0.5f) continue;
    b.Add(MeshGen::Cylinder(0.34f, 0.04f, 16), {x, 0.42f, -0.25f}, Quaternion::Euler(0, 0, 90) * Quaternion::Euler(18, 0, 0),
          Shade(kYellow, 0.85f));
  }
  // The reel's arms from the back wall (the reel itself turns: HarvesterReel).
  for (float s : {-1.0f, 1.0f})
    b.Add(MeshGen::Box({0.1f, 0.1f, 1.3f}), {s * (half - 0.15f), 1.3f, -0.1f}, Quaternion::Euler(-12, 0, 0), paint);
  // The throat in the middle of the back wall.
  b.Add(MeshGen::Box({1.3f, 0.8f, 0.4f}), {0, 0.6f, -0.85f}, {}, Shade(paint, 0.75f));
  auto m = b.Build();
  m->name = "HarvesterHeader";
  return m;
}

std::shared_ptr<Mesh> Reel() {
  MeshBuilder b;
  const float half = 3.0f;
  // A shaft along X, a spider at each end and six bats around it.
  for (float s : {-1.0f, 1.0f}) b.Add(MeshGen::Cylinder(0.7f, 0.05f, 6), {s * (half - 0.3f), 0, 0}, kAlongX, kYellow);
  b.Add(MeshGen::Cylinder(0.08f, 2 * half - 0.3f, 10), {0, 0, 0}, kAlongX, kDark);
  for (int i = 0; i < 6; ++i) {
    float a = static_cast<float>(i) * 60.0f * Mathf::Deg2Rad;
    Vector3 at{0, 0.68f * std::sin(a), 0.68f * std::cos(a)};
    b.Add(MeshGen::Box({2 * half - 0.5f, 0.06f, 0.12f}), at, Quaternion::Euler(static_cast<float>(-i) * 60.0f, 0, 0), kYellow);
    for (int k = 0; k < 5; ++k)
      b.Add(MeshGen::Box({0.04f, 0.04f, 0.04f}), at + Vector3{-2.2f + static_cast<float>(k) * 1.1f, 0, 0}, {}, kDark);
  }
  auto m = b.Build();
  m->name = "HarvesterReel";
  return m;
}

std::shared_ptr<Mesh> Pipe(const Color& paint) {
  MeshBuilder b;
  // The turret at the pivot, the tube climbing a little, an elbow and the spout at the end.
  b.Add(MeshGen::Cylinder(0.3f, 0.45f, 16), {0, 0, 0}, {}, paint);
  b.Add(MeshGen::Cylinder(0.19f, 4.3f, 14), {0, 0.22f, 2.15f}, Quaternion::Euler(87, 0, 0), paint);
  for (int i = 1; i < 5; ++i)
    b.Add(MeshGen::Cylinder(0.215f, 0.06f, 14), {0, 0.02f + static_cast<float>(i) * 0.092f, static_cast<float>(i) * 0.86f}, Quaternion::Euler(87, 0, 0), kYellow);
  b.Add(MeshGen::Sphere(0.22f, 12, 8), {0, 0.45f, 4.3f}, {}, paint);
  b.Add(MeshGen::Cylinder(0.17f, 0.55f, 12), {0, 0.18f, 4.42f}, Quaternion::Euler(20, 0, 0), kDark);
  b.Add(MeshGen::Box({0.06f, 0.06f, 3.6f}), {0, -0.18f, 1.9f}, Quaternion::Euler(-4, 0, 0), kDark);  // stay
  auto m = b.Build();
  m->name = "HarvesterPipe";
  return m;
}

void Register() {
  if (RenderAssets::FindMesh("HarvesterBody")) return;
  RenderAssets::AddMesh("HarvesterBody", Body({0.2f, 0.52f, 0.18f}, false));
  RenderAssets::AddMesh("HarvesterGlass", Glass());
  RenderAssets::AddMesh("HarvesterHeader", Header());
  RenderAssets::AddMesh("HarvesterReel", Reel());
  RenderAssets::AddMesh("HarvesterPipe", Pipe());
}

}  // namespace HarvesterArt

}  // namespace furrow
