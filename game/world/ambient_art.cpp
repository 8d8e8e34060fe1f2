#include "game/world/ambient_art.h"

#include <algorithm>
#include <cmath>

#include "engine/render/mesh_gen.h"
#include "engine/render/render_assets.h"
#include "engine/render/render_codecs.h"
#include "engine/render/texture_gen.h"

namespace furrow {

namespace AmbientArt {

namespace {
const Quaternion kAlongX = Quaternion::Euler(0, 0, 90);  // a Y-axis cylinder onto X
const Quaternion kAlongZ = Quaternion::Euler(90, 0, 0);  // a Y-axis cylinder onto Z

Color Shade(const Color& c, float s) { return {c.r * s, c.g * s, c.b * s, c.a}; }

// A square beam of `thickness` from `a` to `b`.
void Beam(MeshBuilder& b, const Vector3& from, const Vector3& to, float thickness, const Color& c) {
  Vector3 d = to - from;
  float len = d.Magnitude();
  if (len < 1e-4f) return;
  b.Add(MeshGen::Box({thickness, thickness, len}), (from + to) * 0.5f, Quaternion::LookRotation(d / len), c);
}

// A railway wheel on an axle along X: a dark tyre, a coloured centre and a hub.
void RailWheel(MeshBuilder& b, const Vector3& at, float radius, const Color& centre) {
  const Color steel{0.16f, 0.16f, 0.17f};
  b.Add(MeshGen::Cylinder(radius, 0.14f, 20), at, kAlongX, steel);
  b.Add(MeshGen::Cylinder(radius * 0.8f, 0.16f, 20), at, kAlongX, centre);
  b.Add(MeshGen::Cylinder(radius * 0.2f, 0.2f, 10), at, kAlongX, steel);
}

void WheelPair(MeshBuilder& b, float y, float z, float radius, const Color& centre) {
  for (float x : {-0.82f, 0.82f}) RailWheel(b, {x, y, z}, radius, centre);
  b.Add(MeshGen::Cylinder(0.08f, 1.5f, 8), {0, y, z}, kAlongX, {0.12f, 0.12f, 0.12f});
}
}  // namespace

// The track: a ballast bed, sleepers and two rails, 20 m along X; the rail tops are 0.58 m
// above the origin, where the wheels of the trains below stand. From afar, half the sleepers
// (twice as wide) and one box a rail.
static std::shared_ptr<Mesh> RailTrackLook(bool coarse) {
  MeshBuilder b;
  const float length = 20;
  b.Add(MeshGen::Box({length, 0.3f, 3.6f}), {0, 0.15f, 0}, {}, {0.5f, 0.47f, 0.43f});
  b.Add(MeshGen::Box({length, 0.12f, 4.2f}), {0, 0.06f, 0}, {}, {0.43f, 0.4f, 0.36f});
  const int sleepers = coarse ? 13 : 26;
  for (int i = 0; i < sleepers; ++i) {
    float x = -length / 2 + (i + 0.5f) * length / sleepers;
    float s = 0.9f + 0.1f * TextureGen::Rand01(i, 3, 11);
    b.Add(MeshGen::Box({coarse ? 0.5f : 0.26f, 0.13f, 2.6f}), {x, 0.36f, 0}, {}, Shade({0.38f, 0.27f, 0.18f}, s));
  }
  for (float z : {-0.75f, 0.75f}) {
    if (coarse) {
      b.Add(MeshGen::Box({length, 0.165f, 0.13f}), {0, 0.4975f, z}, {}, {0.72f, 0.73f, 0.75f});
      continue;
    }
    b.Add(MeshGen::Box({length, 0.1f, 0.16f}), {0, 0.46f, z}, {}, {0.3f, 0.28f, 0.26f});
    b.Add(MeshGen::Box({length, 0.07f, 0.1f}), {0, 0.545f, z}, {}, {0.72f, 0.73f, 0.75f});
  }
  auto m = b.Build();
  m->name = coarse ? "RailTrackFar" : "RailTrack";
  return m;
}

std::shared_ptr<Mesh> RailTrack() {
  auto m = RailTrackLook(false);
  m->coarse = RailTrackLook(true);
  m->coarseFrom = 30.0f;
  return m;
}

// A green steam locomotive about 9 m long with red wheels and brass bands.
std::shared_ptr<Mesh> Locomotive() {
  const Color green{0.1f, 0.36f, 0.2f}, black{0.1f, 0.1f, 0.11f}, red{0.72f, 0.12f, 0.08f};
  const Color brass{0.86f, 0.66f, 0.24f}, glass{0.3f, 0.42f, 0.5f};
  MeshBuilder b;
  b.Add(MeshGen::Box({1.5f, 0.5f, 8.6f}), {0, 1.15f, 0}, {}, black);   // frame
  b.Add(MeshGen::Box({2.7f, 0.08f, 6.4f}), {0, 1.52f, 1.1f}, {}, red);  // running boards
  for (float z : {-1.3f, 0.25f, 1.8f}) WheelPair(b, 1.28f, z, 0.7f, red);
  WheelPair(b, 0.98f, 3.5f, 0.4f, red);  // leading truck
  // Boiler, smokebox, chimney and dome.
  b.Add(MeshGen::Cylinder(0.85f, 5.0f, 24), {0, 2.4f, 1.2f}, kAlongZ, green);
  for (float z : {-0.6f, 1.2f, 3.0f}) b.Add(MeshGen::Cylinder(0.87f, 0.1f, 24), {0, 2.4f, z}, kAlongZ, brass);
  b.Add(MeshGen::Cylinder(0.88f, 0.9f, 24), {0, 2.4f, 4.1f}, kAlongZ, {0.2f, 0.2f, 0.22f});
  b.Add(MeshGen::Cylinder(0.6f, 0.06f, 20), {0, 2.4f, 4.58f}, kAlongZ, {0.28f, 0.28f, 0.3f});
  b.Add(MeshGen::Cylinder(0.26f, 1.1f, 14), {0, 3.55f, 4.0f}, {}, black);
  b.Add(MeshGen::Cylinder(0.36f, 0.16f, 14), {0, 4.1f, 4.0f}, {}, black);
  b.Add(MeshGen::Cylinder(0.32f, 0.5f, 14), {0, 3.35f, 1.7f}, {}, green);
  b.Add(MeshGen::Sphere(0.33f, 14, 8), {0, 3.6f, 1.7f}, {}, brass);
  b.Add(MeshGen::Cylinder(0.12f, 0.45f, 10), {0, 3.4f, 0.2f}, {}, brass);  // whistle
  // Cab with windows and a black roof.
  b.Add(MeshGen::Box({2.7f, 2.5f, 2.4f}), {0, 2.8f, -3.05f}, {}, green);
  for (float x : {-1.36f, 1.36f}) b.Add(MeshGen::Box({0.04f, 0.8f, 1.2f}), {x, 3.3f, -3.0f}, {}, glass);
  for (float x : {-0.7f, 0.7f}) b.Add(MeshGen::Box({0.7f, 0.6f, 0.04f}), {x, 3.4f, -1.84f}, {}, glass);
  b.Add(MeshGen::Box({3.0f, 0.16f, 2.9f}), {0, 4.12f, -3.05f}, {}, black);
  b.Add(MeshGen::Box({2.74f, 0.12f, 2.44f}), {0, 2.0f, -3.05f}, {}, brass);
  // Buffer beam, buffers, cowcatcher and lamp.
  b.Add(MeshGen::Box({2.8f, 0.45f, 0.2f}), {0, 1.25f, 4.35f}, {}, red);
  for (float x : {-0.95f, 0.95f}) {
    b.Add(MeshGen::Cylinder(0.16f, 0.4f, 10), {x, 1.25f, 4.6f}, kAlongZ, black);
    b.Add(MeshGen::Cylinder(0.22f, 0.06f, 12), {x, 1.25f, 4.8f}, kAlongZ, {0.6f, 0.6f, 0.62f});
  }
  b.Add(MeshGen::Box({2.2f, 0.55f, 0.5f}), {0, 0.86f, 4.7f}, Quaternion::Euler(-35, 0, 0), red);
  b.Add(MeshGen::Box({0.32f, 0.32f, 0.22f}), {0, 1.9f, 4.6f}, {}, {1.0f, 0.95f, 0.7f});
  b.Add(MeshGen::Box({2.8f, 0.45f, 0.2f}), {0, 1.25f, -4.35f}, {}, red);
  auto m = b.Build();
  m->name = "Locomotive";
  return m;
}

// A passenger coach about 8.6 m long: green below, cream above with windows, a grey roof.
std::shared_ptr<Mesh> Coach() {
  const Color green{0.12f, 0.36f, 0.22f}, cream{0.93f, 0.88f, 0.74f}, black{0.1f, 0.1f, 0.11f};
  const Color glass{0.28f, 0.4f, 0.5f}, roof{0.5f, 0.5f, 0.52f};
  MeshBuilder b;
  b.Add(MeshGen::Box({1.6f, 0.35f, 8.2f}), {0, 1.15f, 0}, {}, black);
  b.Add(MeshGen::Box({2.7f, 1.25f, 8.4f}), {0, 1.95f, 0}, {}, green);
  b.Add(MeshGen::Box({2.7f, 1.25f, 8.4f}), {0, 3.2f, 0}, {}, cream);
  b.Add(MeshGen::Box({2.74f, 0.1f, 8.44f}), {0, 2.58f, 0}, {}, {0.86f, 0.66f, 0.24f});
  for (int i = 0; i < 5; ++i) {
    float z = -3.0f + i * 1.5f;
    for (float x : {-1.36f, 1.36f}) b.Add(MeshGen::Box({0.04f, 0.75f, 1.0f}), {x, 3.25f, z}, {}, glass);
  }
  for (float z : {-4.22f, 4.22f}) b.Add(MeshGen::Box({0.8f, 1.9f, 0.04f}), {0, 2.55f, z}, {}, Shade(green, 0.7f));
  b.Add(MeshGen::Cylinder(1.45f, 8.6f, 24), {0, 3.82f, 0}, kAlongZ, roof, {1, 0.22f, 1});
  for (float z : {-2.9f, 2.9f}) {
    b.Add(MeshGen::Box({1.8f, 0.3f, 2.0f}), {0, 1.0f, z}, {}, {0.2f, 0.2f, 0.21f});
    for (float dz : {-0.6f, 0.6f}) WheelPair(b, 1.02f, z + dz, 0.44f, {0.3f, 0.3f, 0.32f});
  }
  for (float z : {-4.4f, 4.4f})
    for (float x : {-0.95f, 0.95f}) b.Add(MeshGen::Cylinder(0.15f, 0.3f, 10), {x, 1.25f, z}, kAlongZ, black);
  auto m = b.Build();
  m->name = "Coach";
  return m;
}

// The station building, 10 m along X and 6 m deep, its front (+Z) to the platform.
std::shared_ptr<Mesh> StationHouse() {
  const Color walls{0.93f, 0.86f, 0.7f}, trim{0.45f, 0.16f, 0.1f}, roof{0.62f, 0.22f, 0.14f};
  const Color glass{0.3f, 0.42f, 0.52f}, door{0.35f, 0.2f, 0.12f};
  MeshBuilder b;
  b.Add(MeshGen::Box({10.3f, 0.3f, 6.3f}), {0, 0.15f, 0}, {}, {0.55f, 0.52f, 0.48f});
  b.Add(MeshGen::Box({10, 3.6f, 6}), {0, 2.1f, 0}, {}, walls);
  for (float x : {-5.0f, 5.0f})
    for (float z : {-3.0f, 3.0f}) b.Add(MeshGen::Box({0.25f, 3.6f, 0.25f}), {x, 2.1f, z}, {}, trim);
  // A hipped roof: two slopes and two ends.
  for (float side : {-1.0f, 1.0f})
    b.Add(MeshGen::Box({11.2f, 0.18f, 4.4f}), {0, 4.65f, side * 1.55f}, Quaternion::Euler(side * 28, 0, 0), roof);
  for (float side : {-1.0f, 1.0f})
    b.Add(MeshGen::Box({2.6f, 0.18f, 6.6f}), {side * 5.0f, 4.55f, 0}, Quaternion::Euler(0, 0, -side * 40), roof);
  b.Add(MeshGen::Box({1.2f, 1.4f, 0.9f}), {2.8f, 5.6f, -0.6f}, {}, {0.6f, 0.3f, 0.2f});  // chimney
  for (float z : {-3.02f, 3.02f}) {
    b.Add(MeshGen::Box({1.3f, 2.4f, 0.06f}), {0, 1.5f, z}, {}, door);
    b.Add(MeshGen::Box({1.5f, 0.16f, 0.1f}), {0, 2.75f, z}, {}, trim);
    for (float x : {-3.2f, 3.2f}) {
      b.Add(MeshGen::Box({1.4f, 1.2f, 0.06f}), {x, 2.3f, z}, {}, glass);
      b.Add(MeshGen::Box({1.6f, 0.14f, 0.1f}), {x, 2.95f, z}, {}, Color::white());
      b.Add(MeshGen::Box({1.6f, 0.14f, 0.1f}), {x, 1.65f, z}, {}, Color::white());
    }
  }
  // The name board over the platform door and a clock.
  b.Add(MeshGen::Box({4.0f, 0.6f, 0.12f}), {0, 3.45f, 3.1f}, {}, {0.12f, 0.25f, 0.45f});
  b.Add(MeshGen::Box({3.7f, 0.12f, 0.14f}), {0, 3.45f, 3.12f}, {}, Color::white());
  b.Add(MeshGen::Cylinder(0.35f, 0.12f, 18), {3.2f, 3.5f, 3.1f}, kAlongZ, Color::white());
  auto m = b.Build();
  m->name = "StationHouse";
  return m;
}

// The platform: 60 m along X, 4 m deep, a white edge on its +Z side (the track) and a canopy
// on posts over its middle.
std::shared_ptr<Mesh> Platform() {
  MeshBuilder b;
  b.Add(MeshGen::Box({60, 0.9f, 4}), {0, 0.45f, 0}, {}, {0.66f, 0.63f, 0.58f});
  b.Add(MeshGen::Box({60, 0.04f, 0.35f}), {0, 0.91f, 1.75f}, {}, {0.95f, 0.92f, 0.8f});
  b.Add(MeshGen::Box({60.1f, 0.2f, 0.12f}), {0, 0.8f, 2.0f}, {}, {0.5f, 0.48f, 0.45f});
  const Color post{0.2f, 0.32f, 0.25f}, canopy{0.62f, 0.22f, 0.14f};
  for (float x = -10; x <= 10.01f; x += 5) b.Add(MeshGen::Box({0.18f, 3.2f, 0.18f}), {x, 2.5f, -0.6f}, {}, post);
  b.Add(MeshGen::Box({22, 0.16f, 3.4f}), {0, 4.15f, 0.2f}, Quaternion::Euler(-6, 0, 0), canopy);
  b.Add(MeshGen::Box({22, 0.3f, 0.1f}), {0, 3.95f, 1.9f}, {}, Color::white());
  for (float x : {-18.0f, 18.0f}) {  // benches
    b.Add(MeshGen::Box({1.8f, 0.08f, 0.5f}), {x, 1.35f, -0.8f}, {}, {0.5f, 0.32f, 0.18f});
    b.Add(MeshGen::Box({1.8f, 0.5f, 0.08f}), {x, 1.6f, -1.05f}, {}, {0.5f, 0.32f, 0.18f});
    for (float dx : {-0.8f, 0.8f}) b.Add(MeshGen::Box({0.08f, 0.45f, 0.45f}), {x + dx, 1.12f, -0.8f}, {}, post);
  }
  auto m = b.Build();
  m->name = "Platform";
  return m;
}

// A stone tunnel mouth facing +Z: 12 m wide, 9.5 m tall, an arched opening 4.8 m wide. The
// dark of the opening is a thin face in front of the stone, so whatever runs behind it is gone.
std::shared_ptr<Mesh> TunnelPortal() {
  MeshBuilder b;
  const Color dark{0.03f, 0.03f, 0.035f};
  // Stone blocks in courses, each a slightly different grey.
  const float courses = 10, h = 9.5f / courses;
  for (int row = 0; row < courses; ++row)
    for (int col = 0; col < 8; ++col) {
      float x = -6.0f + (col + (row % 2 ? 0.0f : 0.5f)) * 1.5f;
      float w = 1.48f;
      float left = std::max(x, -6.0f), right = std::min(x + w, 6.0f);
      if (right <= left) continue;
      float y = row * h;
      float s = 0.85f + 0.25f * TextureGen::Rand01(row, col, 21);
      b.Add(MeshGen::Box({right - left - 0.05f, h - 0.05f, 6.0f}), {(left + right) / 2, y + h / 2, -2.2f}, {},
            Shade({0.58f, 0.56f, 0.52f}, s));
    }
  b.Add(MeshGen::Box({12.6f, 0.5f, 6.4f}), {0, 9.6f, -2.2f}, {}, {0.5f, 0.48f, 0.45f});
  // The opening, and a ring of keystones round its arch.
  b.Add(MeshGen::Box({4.8f, 5.5f, 0.02f}), {0, 2.75f, 0.82f}, {}, dark);
  b.Add(MeshGen::Cylinder(2.4f, 0.02f, 28), {0, 5.5f, 0.82f}, kAlongZ, dark);
  for (int i = 0; i <= 8; ++i) {
    float a = Mathf::PI * i / 8;
    Vector3 p{std::cos(a) * 2.75f, 5.5f + std::sin(a) * 2.75f, 0.86f};
    b.Add(MeshGen::Box({0.7f, 0.5f, 0.1f}), p, Quaternion::Euler(0, 0, a * Mathf::Rad2Deg - 90), {0.7f, 0.68f, 0.63f});
  }
  auto m = b.Build();
  m->name = "TunnelPortal";
  return m;
}

// A black-and-white cow's body with its neck (about 2 m long, +Z to the head). Head, legs
// and tail are separate pieces so that they can move: CowHead, CowLeg, CowTail.
std::shared_ptr<Mesh> CowBody() {
  const Color white{0.95f, 0.94f, 0.9f}, black{0.12f, 0.11f, 0.11f}, pink{0.92f, 0.66f, 0.66f};
  MeshBuilder b;
  b.Add(MeshGen::Box({0.9f, 0.82f, 1.9f}), {0, 1.06f, 0}, {}, white);
  b.Add(MeshGen::Box({0.8f, 0.7f, 0.5f}), {0, 1.1f, 0.95f}, {}, white);
  b.Add(MeshGen::Box({0.5f, 0.5f, 0.4f}), {0, 1.25f, 1.1f}, Quaternion::Euler(-20, 0, 0), white);
  // Patches: thin slabs just proud of the body.
  const Vector3 patches[][2] = {{{0.455f, 1.15f, 0.3f}, {0.02f, 0.45f, 0.6f}},
                                {{-0.455f, 1.0f, -0.4f}, {0.02f, 0.5f, 0.7f}},
                                {{0.455f, 0.95f, -0.55f}, {0.02f, 0.35f, 0.4f}},
                                {{0.1f, 1.475f, -0.2f}, {0.5f, 0.02f, 0.7f}},
                                {{-0.455f, 1.2f, 0.6f}, {0.02f, 0.3f, 0.35f}},
                                {{-0.15f, 1.475f, 0.55f}, {0.4f, 0.02f, 0.35f}}};
  for (const auto& p : patches) b.Add(MeshGen::Box(p[1]), p[0], {}, black);
  b.Add(MeshGen::Sphere(0.2f, 12, 8), {0, 0.62f, -0.45f}, {}, pink);
  auto m = b.Build();
  m->name = "CowBody";
  return m;
}

// The head from its neck joint: it looks along +Z; tipping it about X lowers it to graze.
std::shared_ptr<Mesh> CowHead() {
  const Color white{0.95f, 0.94f, 0.9f}, black{0.12f, 0.11f, 0.11f}, pink{0.9f, 0.65f, 0.62f};
  const Color horn{0.92f, 0.88f, 0.76f};
  MeshBuilder b;
  b.Add(MeshGen::Box({0.46f, 0.5f, 0.62f}), {0, 0, 0.3f}, {}, white);
  b.Add(MeshGen::Box({0.48f, 0.52f, 0.3f}), {0, 0.02f, 0.12f}, {}, black);
  b.Add(MeshGen::Box({0.44f, 0.3f, 0.2f}), {0, -0.12f, 0.66f}, {}, pink);
  for (float x : {-0.12f, 0.12f}) b.Add(MeshGen::Box({0.06f, 0.06f, 0.02f}), {x, -0.1f, 0.77f}, {}, black);
  for (float x : {-0.235f, 0.235f}) {
    b.Add(MeshGen::Box({0.02f, 0.07f, 0.07f}), {x, 0.08f, 0.42f}, {}, black);
    b.Add(MeshGen::Box({0.22f, 0.08f, 0.14f}), {x * 1.45f, 0.14f, 0.16f}, Quaternion::Euler(0, 0, x > 0 ? -20 : 20), pink);
    b.Add(MeshGen::Cylinder(0.04f, 0.22f, 8), {x * 0.75f, 0.32f, 0.2f}, Quaternion::Euler(0, 0, x > 0 ? -35 : 35), horn);
  }
  auto m = b.Build();
  m->name = "CowHead";
  return m;
}

// A leg hanging from its hip joint at the origin, 0.68 m to the hoof.
std::shared_ptr<Mesh> CowLeg() {
  MeshBuilder b;
  b.Add(MeshGen::Box({0.18f, 0.58f, 0.2f}), {0, -0.29f, 0}, {}, {0.95f, 0.94f, 0.9f});
  b.Add(MeshGen::Box({0.2f, 0.1f, 0.22f}), {0, -0.63f, 0.01f}, {}, {0.2f, 0.17f, 0.15f});
  auto m = b.Build();
  m->name = "CowLeg";
  return m;
}

// The tail hanging from its root at the origin, with a dark tuft.
std::shared_ptr<Mesh> CowTail() {
  MeshBuilder b;
  b.Add(MeshGen::Box({0.05f, 0.75f, 0.05f}), {0, -0.375f, -0.02f}, {}, {0.95f, 0.94f, 0.9f});
  b.Add(MeshGen::Box({0.1f, 0.18f, 0.1f}), {0, -0.8f, -0.02f}, {}, {0.12f, 0.11f, 0.11f});
  auto m = b.Build();
  m->name = "CowTail";
  return m;
}

// A wind pump's lattice tower, 9 m to the platform its head turns on.
std::shared_ptr<Mesh> WindmillTower() {
  const Color steel{0.62f, 0.63f, 0.66f};
  MeshBuilder b;
  const float base = 1.7f, top = 0.35f, height = 9;
  auto corner = [&](int i, float y) {
    float s = base + (top - base) * (y / height);
    float x = (i == 0 || i == 3) ? -s : s, z = (i < 2) ? -s : s;
    return Vector3{x, y, z};
  };
  for (int i = 0; i < 4; ++i) {
    Beam(b, corner(i, 0), corner(i, height), 0.12f, steel);
    b.Add(MeshGen::Box({0.4f, 0.3f, 0.4f}), corner(i, 0.15f), {}, {0.55f, 0.53f, 0.5f});
  }
  for (float y : {2.2f, 4.6f, 6.9f})
    for (int i = 0; i < 4; ++i) {
      Beam(b, corner(i, y), corner((i + 1) % 4, y), 0.07f, steel);
      Beam(b, corner(i, y - 2.2f), corner((i + 1) % 4, y), 0.05f, Shade(steel, 0.85f));
    }
  b.Add(MeshGen::Box({1.2f, 0.1f, 1.2f}), {0, height, 0}, {}, Shade(steel, 0.8f));
  b.Add(MeshGen::Cylinder(0.05f, height, 8), {0, height / 2, 0}, {}, Shade(steel, 0.7f));  // pump rod
  // The pump and a water trough at the foot.
  b.Add(MeshGen::Cylinder(0.16f, 1.0f, 10), {0, 0.5f, 0}, {}, {0.3f, 0.42f, 0.35f});
  b.Add(MeshGen::Box({2.6f, 0.55f, 0.8f}), {0.4f, 0.28f, 1.6f}, {}, {0.45f, 0.47f, 0.5f});
  b.Add(MeshGen::Box({2.4f, 0.02f, 0.6f}), {0.4f, 0.5f, 1.6f}, {}, {0.3f, 0.5f, 0.7f});
  auto m = b.Build();
  m->name = "WindmillTower";
  return m;
}

// The head that turns to the wind: a gearbox with the rotor's shaft along +Z and a red tail
// vane behind.
std::shared_ptr<Mesh> WindmillHead() {
  MeshBuilder b;
  b.Add(MeshGen::Box({0.45f, 0.5f, 0.9f}), {0, 0, 0.1f}, {}, {0.4f, 0.4f, 0.43f});
  b.Add(MeshGen::Cylinder(0.08f, 0.5f, 10), {0, 0, 0.6f}, kAlongZ, {0.3f, 0.3f, 0.32f});
  Beam(b, {0, 0, -0.3f}, {0, 0.1f, -2.6f}, 0.08f, {0.55f, 0.56f, 0.6f});
  b.Add(MeshGen::Box({0.04f, 1.1f, 1.6f}), {0, 0.25f, -2.9f}, {}, {0.75f, 0.12f, 0.1f});
  b.Add(MeshGen::Box({0.05f, 0.2f, 1.62f}), {0, 0.25f, -2.9f}, {}, Color::white());
  auto m = b.Build();
  m->name = "WindmillHead";
  return m;
}

// The rotor about its hub at the origin, turning about Z: 18 slanted blades in two rings.
std::shared_ptr<Mesh> WindmillRotor() {
  MeshBuilder b;
  const Color blade{0.9f, 0.9f, 0.88f}, ring{0.55f, 0.56f, 0.6f};
  const int blades = 18;
  for (int i = 0; i < blades; ++i) {
    float a = 360.0f * i / blades;
    Quaternion r = Quaternion::AngleAxis(a, Vector3::forward());
    b.Add(MeshGen::Box({0.34f, 1.3f, 0.03f}), r * Vector3{0, 1.15f, 0}, r * Quaternion::Euler(0, 25, 0),
          i % 2 ? blade : Shade(blade, 0.88f));
    b.Add(MeshGen::Box({0.06f, 1.45f, 0.05f}), r * Vector3{0, 1.2f, -0.05f}, r, ring);
  }
  for (int i = 0; i < blades; ++i) {
    float a0 = 2 * Mathf::PI * i / blades, a1 = 2 * Mathf::PI * (i + 1) / blades;
    for (float radius : {0.7f, 1.8f})
      Beam(b, {std::sin(a0) * radius, std::cos(a0) * radius, -0.05f}, {std::sin(a1) * radius, std::cos(a1) * radius, -0.05f},
           0.05f, ring);
  }
  b.Add(MeshGen::Cylinder(0.2f, 0.3f, 14), {0, 0, 0}, kAlongZ, {0.3f, 0.3f, 0.32f});
  auto m = b.Build();
  m->name = "WindmillRotor";
  return m;
}

// A flag pole 7 m tall; the flag itself (Flag) is a separate piece on its top.
std::shared_ptr<Mesh> FlagPole() {
  MeshBuilder b;
  b.Add(MeshGen::Cylinder(0.06f, 7, 10), {0, 3.5f, 0}, {}, Color::white());
  b.Add(MeshGen::Sphere(0.11f, 10, 6), {0, 7.05f, 0}, {}, {0.86f, 0.66f, 0.24f});
  b.Add(MeshGen::Box({0.5f, 0.2f, 0.5f}), {0, 0.1f, 0}, {}, {0.55f, 0.53f, 0.5f});
  auto m = b.Build();
  m->name = "FlagPole";
  return m;
}

// A flag flying from the pole at its origin along -Z (downwind), in three stripes.
std::shared_ptr<Mesh> Flag() {
  MeshBuilder b;
  const Color stripes[3] = {{0.85f, 0.15f, 0.12f}, {0.96f, 0.94f, 0.88f}, {0.15f, 0.45f, 0.25f}};
  for (int i = 0; i < 3; ++i) {
    float z = -0.3f - i * 0.5f;
    float wave = 0.08f * std::sin(i * 1.8f);
    b.Add(MeshGen::Box({0.03f, 0.9f, 0.52f}), {wave, -0.45f, z}, Quaternion::Euler(0, i * 8.0f - 8, 0), stripes[i]);
  }
  auto m = b.Build();
  m->name = "Flag";
  return m;
}

// A duck for the pond, about 40 cm long.
std::shared_ptr<Mesh> Duck() {
  MeshBuilder b;
  b.Add(MeshGen::Sphere(0.2f, 12, 8), {0, 0.08f, 0}, {}, {0.55f, 0.42f, 0.3f}, {0.9f, 0.6f, 1.2f});
  b.Add(MeshGen::Sphere(0.1f, 10, 6), {0, 0.28f, 0.18f}, {}, {0.1f, 0.42f, 0.22f});
  b.Add(MeshGen::Box({0.2f, 0.03f, 0.04f}), {0, 0.22f, 0.16f}, {}, Color::white());
  b.Add(MeshGen::Box({0.06f, 0.04f, 0.1f}), {0, 0.26f, 0.3f}, {}, {0.95f, 0.6f, 0.1f});
  b.Add(MeshGen::Box({0.1f, 0.06f, 0.12f}), {0, 0.14f, -0.2f}, Quaternion::Euler(-25, 0, 0), {0.3f, 0.25f, 0.22f});
  auto m = b.Build();
  m->name = "Duck";
  return m;
}

// A patch of meadow flowers about 2 m across. From afar the heads are dots of colour (small
// boxes) over the leaves, without stems.
static std::shared_ptr<Mesh> FlowersLook(uint32_t seed, bool coarse) {
  MeshBuilder b;
  const Color petals[4] = {{0.95f, 0.3f, 0.35f}, {0.98f, 0.85f, 0.2f}, {0.97f, 0.96f, 0.92f}, {0.7f, 0.45f, 0.9f}};
  for (int i = 0; i < 26; ++i) {
    float a = TextureGen::Rand01(i, 1, seed) * 2 * Mathf::PI, r = std::sqrt(TextureGen::Rand01(i, 2, seed)) * 1.0f;
    float h = 0.2f + 0.25f * TextureGen::Rand01(i, 3, seed);
    Vector3 p{std::cos(a) * r, 0, std::sin(a) * r};
    const Color petal = petals[static_cast<int>(TextureGen::Rand01(i, 4, seed) * 3.99f)];
    if (coarse) {
      b.Add(MeshGen::Box({0.1f, 0.1f, 0.1f}), p + Vector3{0, h, 0}, {}, petal);
      continue;
    }
    b.Add(MeshGen::Box({0.02f, h, 0.02f}), p + Vector3{0, h / 2, 0}, {}, {0.25f, 0.5f, 0.2f});
    // A flower head is a few pixels across even up close: a coarse ball is enough.
    b.Add(MeshGen::Sphere(0.06f, 5, 3), p + Vector3{0, h, 0}, {}, petal);
  }
  for (int i = 0; i < 6; ++i) {  // leaves
    float a = i * 1.1f;
    b.Add(coarse ? MeshGen::Sphere(0.22f, 5, 3) : MeshGen::Sphere(0.22f, 7, 4), {std::cos(a) * 0.5f, 0.06f, std::sin(a) * 0.5f},
          {}, {0.22f, 0.48f, 0.18f}, {1, 0.4f, 1});
  }
  auto m = b.Build();
  m->name = coarse ? "FlowersFar" : "Flowers";
  return m;
}

std::shared_ptr<Mesh> Flowers(uint32_t seed) {
  auto m = FlowersLook(seed, false);
  m->coarse = FlowersLook(seed, true);
  m->coarseFrom = 12.0f;
  return m;
}

// A snowman about 1.9 m tall, facing +Z, with a carrot nose, a hat and a scarf.
std::shared_ptr<Mesh> Snowman() {
  const Color snow{0.95f, 0.96f, 0.99f}, coal{0.08f, 0.08f, 0.09f};
  MeshBuilder b;
  b.Add(MeshGen::Sphere(0.55f, 18, 12), {0, 0.48f, 0}, {}, snow);
  b.Add(MeshGen::Sphere(0.4f, 18, 12), {0, 1.12f, 0}, {}, snow);
  b.Add(MeshGen::Sphere(0.28f, 16, 10), {0, 1.58f, 0}, {}, snow);
  b.Add(MeshGen::Cone(0.05f, 0.3f, 8), {0, 1.58f, 0.4f}, Quaternion::Euler(90, 0, 0), {0.95f, 0.5f, 0.1f});
  for (float x : {-0.1f, 0.1f}) b.Add(MeshGen::Sphere(0.035f, 6, 4), {x, 1.66f, 0.25f}, {}, coal);
  for (float y : {0.95f, 1.12f, 1.28f}) b.Add(MeshGen::Sphere(0.04f, 6, 4), {0, y, 0.39f - std::fabs(y - 1.12f) * 0.3f}, {}, coal);
  b.Add(MeshGen::Cylinder(0.3f, 0.04f, 16), {0, 1.8f, 0}, {}, coal);
  b.Add(MeshGen::Cylinder(0.2f, 0.32f, 16), {0, 1.97f, 0}, {}, coal);
  b.Add(MeshGen::Cylinder(0.27f, 0.12f, 16), {0, 1.38f, 0}, {}, {0.8f, 0.15f, 0.15f});
  b.Add(MeshGen::Box({0.12f, 0.4f, 0.04f}), {0.15f, 1.2f, 0.3f}, Quaternion::Euler(0, 0, 10), {0.8f, 0.15f, 0.15f});
  for (float side : {-1.0f, 1.0f})  // stick arms
    Beam(b, {side * 0.35f, 1.2f, 0}, {side * 0.95f, 1.55f, 0.05f}, 0.04f, {0.35f, 0.24f, 0.14f});
  auto m = b.Build();
  m->name = "Snowman";
  return m;
}

// Snow lying on the barn's roof (placed like the barn) and in a drift along its walls.
std::shared_ptr<Mesh> BarnSnow() {
  MeshBuilder b;
  const Color snow{0.95f, 0.96f, 0.99f};
  float half = 4.0f, slope = half * std::sqrt(2.0f) + 0.7f;
  for (float side : {-1.0f, 1.0f}) {
    Quaternion r = Quaternion::Euler(0, 0, -45.0f * side);
    Vector3 c{side * (half * 0.5f + 0.12f), 4.5f + half * 0.5f + 0.2f, 0};
    c += r * Vector3{0, 0.14f, 0};
    b.Add(MeshGen::Box({slope - 0.2f, 0.12f, 10.9f}), c, r, snow);
  }
  for (float side : {-1.0f, 1.0f})
    b.Add(MeshGen::Sphere(1, 12, 6), {side * 4.3f, 0, 0}, {}, Shade(snow, 0.97f), {0.5f, 0.45f, 5.0f});
  auto m = b.Build();
  m->name = "BarnSnow";
  return m;
}

// Snow on the station: its roof and the platform canopy (placed like the station building).
std::shared_ptr<Mesh> StationSnow() {
  MeshBuilder b;
  const Color snow{0.95f, 0.96f, 0.99f};
  for (float side : {-1.0f, 1.0f}) {
    Quaternion r = Quaternion::Euler(side * 28, 0, 0);
    b.Add(MeshGen::Box({10.9f, 0.1f, 4.2f}), Vector3{0, 4.65f, side * 1.55f} + r * Vector3{0, 0.13f, 0}, r, snow);
  }
  for (float side : {-1.0f, 1.0f}) {
    Quaternion r = Quaternion::Euler(0, 0, -side * 40);
    b.Add(MeshGen::Box({2.4f, 0.1f, 6.3f}), Vector3{side * 5.0f, 4.55f, 0} + r * Vector3{0, 0.13f, 0}, r, snow);
  }
  Quaternion canopy = Quaternion::Euler(-6, 0, 0);
  b.Add(MeshGen::Box({22.1f, 0.1f, 3.45f}), Vector3{14, 4.15f, 5.8f} + canopy * Vector3{0, 0.12f, 0}, canopy, snow);
  auto m = b.Build();
  m->name = "StationSnow";
  return m;
}

// A low snow drift, about 3 m long along X.
std::shared_ptr<Mesh> SnowDrift() {
  MeshBuilder b;
  const Color snow{0.95f, 0.96f, 0.99f};
  b.Add(MeshGen::Sphere(1, 14, 7), {0, 0, 0}, {}, snow, {1.6f, 0.4f, 0.7f});
  b.Add(MeshGen::Sphere(1, 12, 6), {0.9f, 0, 0.2f}, {}, Shade(snow, 0.98f), {0.9f, 0.3f, 0.6f});
  b.Add(MeshGen::Sphere(1, 12, 6), {-1.0f, 0, -0.15f}, {}, Shade(snow, 0.99f), {0.8f, 0.28f, 0.5f});
  auto m = b.Build();
  m->name = "SnowDrift";
  return m;
}

// Snow lying on a pine's tiers (placed like the pine), a green fringe left below each.
std::shared_ptr<Mesh> PineSnow() {
  MeshBuilder b;
  const Color snow{0.95f, 0.96f, 0.99f};
  for (int i = 0; i < 3; ++i) {
    const float slope = (1.5f - i * 0.35f) / 2.2f, apex = 3.0f + i * 1.1f, height = 1.85f;
    b.Add(MeshGen::Cone(slope * height * 1.03f, height, 12), {0, apex + 0.05f - height / 2, 0},
          Quaternion::Euler(0, i * 20.0f, 0), snow);
  }
  auto m = b.Build();
  m->name = "PineSnow";
  return m;
}

// Caps of snow on the tops of a round tree's crown (placed like the tree).
std::shared_ptr<Mesh> TreeSnow() {
  MeshBuilder b;
  const Color snow{0.95f, 0.96f, 0.99f};
  b.Add(MeshGen::Sphere(1.3f, 14, 8), {0, 3.85f, 0}, {}, snow);
  b.Add(MeshGen::Sphere(0.85f, 12, 7), {-0.2f, 4.55f, 0.2f}, {}, snow);
  auto m = b.Build();
  m->name = "TreeSnow";
  return m;
}

// Untouched snow: soft blue-white drifts with a little sparkle. Tiles.
std::shared_ptr<Texture2D> Snow(int size, uint32_t seed) {
  auto t = std::make_shared<Texture2D>(size, size);
  const Color shade{0.74f, 0.79f, 0.88f}, light{0.9f, 0.92f, 0.95f};
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float n = TextureGen::Noise(x, y, size, 6, seed, 4);
      Color c = Color::Lerp(shade, light, Mathf::Clamp01(n * 1.4f - 0.1f));
      if (TextureGen::Rand01(x, y, seed + 9) > 0.992f) c = {1, 1, 1};
      t->SetPixel(x, y, c);
    }
  t->Apply();
  return t;
}

// A snowy farm road: packed snow with two darker wheel ruts running along v. Tiles along v.
std::shared_ptr<Texture2D> SnowRoad(int size, uint32_t seed) {
  auto t = std::make_shared<Texture2D>(size, size);
  const Color snow{0.86f, 0.88f, 0.92f}, packed{0.62f, 0.62f, 0.64f}, slush{0.5f, 0.47f, 0.44f};
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size;
      float n = TextureGen::Noise(x, y, size, 8, seed, 3);
      float wobble = 0.02f * (TextureGen::Noise(0.0f, y, size, 4, seed + 3, 2) - 0.5f);
      // Distance to the nearest rut centre (a quarter of the way in from each side).
      float d = std::min(std::fabs(u - 0.28f - wobble), std::fabs(u - 0.72f - wobble));
      float rut = Mathf::Clamp01(1.0f - d / 0.09f);
      Color c = Color::Lerp(snow, packed, rut * (0.7f + 0.3f * n));
      if (rut > 0.6f && TextureGen::Rand01(x, y, seed + 2) > 0.8f) c = Color::Lerp(c, slush, 0.5f);
      t->SetPixel(x, y, Color::Lerp(c, snow, 0.15f * n));
    }
  t->Apply();
  return t;
}

void Register() {
  AddTextureGenerator("snow", [](const ProceduralTexture& p) { return Snow(p.size, p.seed); });
  AddTextureGenerator("snowRoad", [](const ProceduralTexture& p) { return SnowRoad(p.size, p.seed); });
  if (RenderAssets::FindMesh("Locomotive")) return;
  RenderAssets::AddMesh("RailTrack", RailTrack());
  RenderAssets::AddMesh("Locomotive", Locomotive());
  RenderAssets::AddMesh("Coach", Coach());
  RenderAssets::AddMesh("StationHouse", StationHouse());
  RenderAssets::AddMesh("Platform", Platform());
  RenderAssets::AddMesh("TunnelPortal", TunnelPortal());
  RenderAssets::AddMesh("CowBody", CowBody());
  RenderAssets::AddMesh("CowHead", CowHead());
  RenderAssets::AddMesh("CowLeg", CowLeg());
  RenderAssets::AddMesh("CowTail", CowTail());
  RenderAssets::AddMesh("WindmillTower", WindmillTower());
  RenderAssets::AddMesh("WindmillHead", WindmillHead());
  RenderAssets::AddMesh("WindmillRotor", WindmillRotor());
  RenderAssets::AddMesh("FlagPole", FlagPole());
  RenderAssets::AddMesh("Flag", Flag());
  RenderAssets::AddMesh("Duck", Duck());
  RenderAssets::AddMesh("Flowers", Flowers(5));
  RenderAssets::AddMesh("Snowman", Snowman());
  RenderAssets::AddMesh("BarnSnow", BarnSnow());
  RenderAssets::AddMesh("StationSnow", StationSnow());
  RenderAssets::AddMesh("SnowDrift", SnowDrift());
  RenderAssets::AddMesh("PineSnow", PineSnow());
  RenderAssets::AddMesh("TreeSnow", TreeSnow());
}

}  // namespace AmbientArt

}  // namespace furrow
