/*
 * Builds the farm's props from boxes, cylinders, cones and spheres, each piece with its own
 * colour, merged into one mesh per prop, and makes the shared materials and a crop texture. Y is
 * up and the props stand on about y = 0, except the wheel, which is centred on its axle, and the
 * barn roof, which is built in place over the barn. Trees, pines, fences and bales are built
 * twice, the second time with less detail, and WithCoarse ties the pair together. Register
 * publishes the results by name for the rest of the game to look up.
 */
#include "game/world/farm_art.h"

#include <algorithm>
#include <cmath>

#include "engine/render/mesh_gen.h"
#include "engine/render/render_assets.h"
#include "engine/render/render_codecs.h"
#include "engine/render/texture_gen.h"

namespace furrow {

namespace FarmArt {

namespace {
const Quaternion kAxisX = Quaternion::Euler(0, 0, 90);  // turns a Y-axis cylinder onto X

// Factors above 1 lighten and nothing is clamped, so a channel can pass 1. Alpha is left alone.
Color Shade(const Color& c, float s) { return {c.r * s, c.g * s, c.b * s, c.a}; }

void AddWheel(MeshBuilder& b, const Vector3& at, float radius, float width, const Color& rim) {
  const Color tyre{0.13f, 0.13f, 0.14f};
  b.Add(MeshGen::Cylinder(radius * 0.92f, width, 28), at, kAxisX, tyre);
  // Lugs around the tread.
  int lugs = std::max(10, static_cast<int>(radius * 24));
  // The count grows with the wheel: a radius of 0.78 gives 18 lugs and 0.46 gives 11, with 10 as
  // the least.
  for (int i = 0; i < lugs; ++i) {
    float a = 360.0f * i / lugs;
    Quaternion r = Quaternion::AngleAxis(a, Vector3::right());
    // A lug is 0.12 of the radius tall and centred at 0.94, so it reaches from 0.88, sunk in the
    // tyre's 0.92, out to exactly the full radius.
    Vector3 p = at + r * Vector3{0, radius * 0.94f, 0};
    b.Add(MeshGen::Box({width * 0.98f, radius * 0.12f, radius * 0.16f}), p, r * Quaternion::Euler(0, 0, 0), tyre);
  }
  // Each smaller disc is wider than the one around it, so it stands out of the side instead of
  // being buried: for a width of 0.52 the rim is about 0.54 and the hub 0.58.
  b.Add(MeshGen::Cylinder(radius * 0.58f, width * 1.04f, 20), at, kAxisX, rim);
  b.Add(MeshGen::Cylinder(radius * 0.2f, width * 1.12f, 12), at, kAxisX, Shade(rim, 0.7f));
}
}  // namespace

// Centred on the origin with its axle along X, so turning the object about X spins the wheel in
// place.
std::shared_ptr<Mesh> Wheel(float radius, float width, const Color& rim) {
  MeshBuilder b;
  AddWheel(b, Vector3::zero(), radius, width, rim);
  auto m = b.Build();
  m->name = "Wheel";
  return m;
}

// `parts` is a bit mask, and pieces whose bit is missing are left out. All pieces keep the same
// coordinates whatever the mask, so separately built parts fit together when placed at one origin.
std::shared_ptr<Mesh> Tractor(const Color& body, bool withWheels, unsigned parts) {
  const Color dark{0.2f, 0.2f, 0.22f}, glass{0.32f, 0.45f, 0.55f}, white{0.95f, 0.95f, 0.92f};
  const Color rim{0.98f, 0.78f, 0.12f}, lamp{1.0f, 0.95f, 0.7f};
  MeshBuilder b;
  // A part alone is white, so that its material's colour paints it (the store's variants).
  auto paint = [&](unsigned part, std::shared_ptr<Mesh> m, Vector3 at, float shade) {
    if (!(parts & part)) return;
    // The trim bit decides who supplies the colour. With it the body colour is baked in and the
    // roof is white; without it the base is white. The shade still applies either way, so the hood
    // lip stays at 0.85 of whatever colour paints it.
    const Color& base = (parts & kTractorTrim) ? (part == kTractorRoof ? white : body) : Color::white();
    b.Add(std::move(m), at, {}, shade == 1.0f ? base : Shade(base, shade));
  };
  auto trim = [&](std::shared_ptr<Mesh> m, Vector3 at, const Color& c) {
    if (parts & kTractorTrim) b.Add(std::move(m), at, {}, c);
  };
  // Frame and engine.
  trim(MeshGen::Box({0.8f, 0.45f, 3.0f}), {0, 0.8f, 0.25f}, dark);
  paint(kTractorPaint, MeshGen::Box({0.98f, 0.78f, 1.75f}), {0, 1.3f, 0.95f}, 1.0f);
  paint(kTractorPaint, MeshGen::Box({1.0f, 0.12f, 1.78f}), {0, 1.72f, 0.95f}, 0.85f);  // hood lip
  trim(MeshGen::Box({0.84f, 0.6f, 0.06f}), {0, 1.25f, 1.84f}, dark);                     // grille
  // Bars at heights 1.05, 1.18, 1.31 and 1.44, centred on the grille's front face at z = 1.87 so
  // that half of each stands out.
  for (int i = 0; i < 4; ++i) trim(MeshGen::Box({0.8f, 0.04f, 0.04f}), {0, 1.05f + i * 0.13f, 1.87f}, Shade(dark, 1.8f));
  trim(MeshGen::Box({0.16f, 0.12f, 0.06f}), {0.32f, 1.62f, 1.85f}, lamp);
  trim(MeshGen::Box({0.16f, 0.12f, 0.06f}), {-0.32f, 1.62f, 1.85f}, lamp);
  trim(MeshGen::Box({0.7f, 0.25f, 0.3f}), {0, 0.75f, 1.95f}, dark);  // front weight
  // Exhaust and air intake.
  trim(MeshGen::Cylinder(0.05f, 1.1f, 10), {0.32f, 2.15f, 1.45f}, dark);
  trim(MeshGen::Cylinder(0.07f, 0.12f, 10), {0.32f, 2.72f, 1.45f}, dark);
  paint(kTractorPaint, MeshGen::Cylinder(0.08f, 0.6f, 10), {-0.32f, 1.95f, 1.55f}, 0.8f);
  // Fenders over the rear wheels and the cab floor.
  paint(kTractorPaint, MeshGen::Box({0.6f, 0.1f, 1.6f}), {0.95f, 1.62f, -0.75f}, 1.0f);
  paint(kTractorPaint, MeshGen::Box({0.6f, 0.1f, 1.6f}), {-0.95f, 1.62f, -0.75f}, 1.0f);
  paint(kTractorPaint, MeshGen::Box({0.6f, 0.5f, 0.1f}), {0.95f, 1.4f, 0.02f}, 1.0f);
  paint(kTractorPaint, MeshGen::Box({0.6f, 0.5f, 0.1f}), {-0.95f, 1.4f, 0.02f}, 1.0f);
  paint(kTractorPaint, MeshGen::Box({1.3f, 0.55f, 1.3f}), {0, 1.55f, -0.75f}, 1.0f);
  // Cab: pillars, glass, roof.
  for (float x : {-0.66f, 0.66f})
    for (float z : {-1.36f, -0.14f}) trim(MeshGen::Box({0.08f, 1.05f, 0.08f}), {x, 2.35f, z}, dark);
  // Built without the trim, the glass gets a pale colour with an alpha of 0.28 for a see-through
  // material. Together with the trim it takes a darker tint instead.
  if (parts & kTractorGlass) {
    const bool alone = !(parts & kTractorTrim);
    b.Add(MeshGen::Box({1.28f, 0.95f, 1.18f}), {0, 2.33f, -0.75f}, {},
          alone ? Color{0.55f, 0.72f, 0.82f, 0.28f} : glass);
  }
  paint(kTractorRoof, MeshGen::Box({1.5f, 0.14f, 1.5f}), {0, 2.92f, -0.75f}, 1.0f);
  paint(kTractorPaint, MeshGen::Box({1.56f, 0.06f, 1.56f}), {0, 2.83f, -0.75f}, 1.0f);
  trim(MeshGen::Box({0.14f, 0.1f, 0.1f}), {0.55f, 3.02f, -0.12f}, {1.0f, 0.55f, 0.1f});  // beacon
  trim(MeshGen::Box({0.9f, 0.3f, 0.1f}), {0, 1.25f, -1.42f}, dark);                     // hitch plate
  // Wheels count as trim, so asking for them without the trim bit adds none. Each centre is as
  // high as its wheel's radius, 0.78 at the rear and 0.46 in front, which puts all four on y = 0.
  if (withWheels && (parts & kTractorTrim)) {
    AddWheel(b, {0.97f, 0.78f, -0.75f}, 0.78f, 0.52f, rim);
    AddWheel(b, {-0.97f, 0.78f, -0.75f}, 0.78f, 0.52f, rim);
    AddWheel(b, {0.74f, 0.46f, 1.3f}, 0.46f, 0.3f, rim);
    AddWheel(b, {-0.74f, 0.46f, 1.3f}, 0.46f, 0.3f, rim);
  }
  auto m = b.Build();
  m->name = "Tractor";
  return m;
}

std::shared_ptr<Mesh> BarnBody(const Color& walls) {
  const Color white{0.96f, 0.95f, 0.9f}, door = Shade(walls, 0.75f);
  MeshBuilder b;
  b.Add(MeshGen::Box({8.0f, 4.5f, 10.0f}), {0, 2.25f, 0}, {}, walls);
  // Gables: a square turned 45 degrees, its lower half hidden in the walls.
  float s = 8.0f / std::sqrt(2.0f);
  // The side is 8 / sqrt(2), about 5.66, so the turned square is 8 across: its side corners meet
  // the wall tops at x = -4 and 4, and its peak is at 8.5. At 9.9 deep it ends 5 cm inside each
  // end wall, so the faces do not lie in one plane and flicker.
  b.Add(MeshGen::Box({s, s, 9.9f}), {0, 4.5f, 0}, Quaternion::Euler(0, 0, 45), walls);
  // Corner trims and the eaves line.
  for (float x : {-4.02f, 4.02f})
    for (float z : {-5.02f, 5.02f}) b.Add(MeshGen::Box({0.25f, 4.5f, 0.25f}), {x, 2.25f, z}, {}, white);
  // Big front doors with white frames and crosses.
  for (float side : {-1.0f, 1.0f}) {
    // Both ends get the same front. The centre plane is 2 cm outside the wall, and thickness sets
    // the layering: the door leaf is 0.08 deep, the crosses 0.12 and the frames 0.14, so each
    // shows in front of the one before.
    float z = 5.02f * side;
    b.Add(MeshGen::Box({3.4f, 3.2f, 0.08f}), {0, 1.6f, z}, {}, door);
    b.Add(MeshGen::Box({3.7f, 0.18f, 0.14f}), {0, 3.25f, z}, {}, white);
    b.Add(MeshGen::Box({0.18f, 3.3f, 0.14f}), {-1.78f, 1.65f, z}, {}, white);
    b.Add(MeshGen::Box({0.18f, 3.3f, 0.14f}), {1.78f, 1.65f, z}, {}, white);
    b.Add(MeshGen::Box({0.12f, 3.2f, 0.14f}), {0, 1.6f, z}, {}, white);
    // One cross on each door leaf, made of two boards tilted 27 degrees either way.
    for (float x : {-0.85f, 0.85f}) {
      b.Add(MeshGen::Box({0.12f, 3.5f, 0.12f}), {x, 1.6f, z}, Quaternion::Euler(0, 0, 27), white);
      b.Add(MeshGen::Box({0.12f, 3.5f, 0.12f}), {x, 1.6f, z}, Quaternion::Euler(0, 0, -27), white);
    }
    // Hay loft window.
    b.Add(MeshGen::Box({1.3f, 1.1f, 0.08f}), {0, 5.2f, z}, {}, Shade(walls, 0.5f));
    b.Add(MeshGen::Box({1.5f, 0.14f, 0.14f}), {0, 5.8f, z}, {}, white);
    b.Add(MeshGen::Box({1.5f, 0.14f, 0.14f}), {0, 4.6f, z}, {}, white);
    b.Add(MeshGen::Box({0.14f, 1.3f, 0.14f}), {-0.7f, 5.2f, z}, {}, white);
    b.Add(MeshGen::Box({0.14f, 1.3f, 0.14f}), {0.7f, 5.2f, z}, {}, white);
  }
  // Side windows.
  for (float x : {-4.04f, 4.04f})
    for (float z : {-2.5f, 2.5f}) {
      // The side walls face along X, so here X is the thickness and Z the width.
      b.Add(MeshGen::Box({0.08f, 1.0f, 1.2f}), {x, 2.6f, z}, {}, Shade(walls, 0.45f));
      b.Add(MeshGen::Box({0.12f, 1.2f, 0.14f}), {x, 2.6f, z - 0.65f}, {}, white);
      b.Add(MeshGen::Box({0.12f, 1.2f, 0.14f}), {x, 2.6f, z + 0.65f}, {}, white);
      b.Add(MeshGen::Box({0.12f, 0.14f, 1.4f}), {x, 3.15f, z}, {}, white);
      b.Add(MeshGen::Box({0.12f, 0.14f, 1.4f}), {x, 2.05f, z}, {}, white);
    }
  // Reaches 15 cm past the walls on every side.
  b.Add(MeshGen::Box({8.3f, 0.25f, 10.3f}), {0, 0.12f, 0}, {}, {0.55f, 0.52f, 0.48f});  // stone footing
  auto m = b.Build();
  m->name = "Barn";
  return m;
}

// Uses the same origin as BarnBody, so the two objects belong at one position.
std::shared_ptr<Mesh> BarnRoof() {
  MeshBuilder b;
  // From eaves to ridge the gable's slope is 4 * sqrt(2), about 5.66; the extra 0.7 lets a panel
  // run past both ends.
  float half = 4.0f, slope = half * std::sqrt(2.0f) + 0.7f;
  const Color roof{0.55f, 0.56f, 0.6f};
  for (float side : {-1.0f, 1.0f}) {
    Quaternion r = Quaternion::Euler(0, 0, -45.0f * side);
    // Starts from the middle of the slope, (2, 6.5) on the right, and moves about 0.23 outward.
    // That is more than half the panel's thickness, 0.09, so the roof clears the gable below it.
    Vector3 c{side * (half * 0.5f + 0.12f), 4.5f + half * 0.5f + 0.2f, 0};
    // 10.8 deep over walls of 10, an overhang of 40 cm at each end.
    b.Add(MeshGen::Box({slope, 0.18f, 10.8f}), c, r, roof);
  }
  b.Add(MeshGen::Box({0.35f, 0.3f, 10.9f}), {0, 8.62f, 0}, Quaternion::Euler(0, 0, 45), Shade(roof, 0.8f));
  auto m = b.Build();
  m->name = "BarnRoof";
  return m;
}

namespace {
// Far looks: the same shapes with fewer sides, from where they are a few dozen pixels tall on
// the lower tiers.
constexpr float kTreeCoarseFrom = 25.0f, kFenceCoarseFrom = 20.0f, kBaleCoarseFrom = 20.0f;

// Changes and returns `m` itself, with the coarse mesh hung on it. Both must be non-null, and `m`
// needs its name already, since the coarse name is made from it.
std::shared_ptr<Mesh> WithCoarse(std::shared_ptr<Mesh> m, std::shared_ptr<Mesh> coarse, float from) {
  coarse->name = m->name + "Far";
  m->coarse = std::move(coarse);
  m->coarseFrom = from;
  return m;
}

// The seed affects only the leaf colour and how the blobs are turned; their places and sizes are
// fixed. Both looks of one tree must get the same seed, or its colour would jump at the switch.
std::shared_ptr<Mesh> TreeLook(uint32_t seed, bool coarse) {
  MeshBuilder b;
  const Color bark{0.42f, 0.28f, 0.17f};
  const Color leaves[3] = {{0.25f, 0.52f, 0.18f}, {0.32f, 0.6f, 0.2f}, {0.2f, 0.45f, 0.16f}};
  b.Add(MeshGen::Cylinder(0.2f, 2.4f, coarse ? 5 : 10), {0, 1.2f, 0}, {}, bark);
  b.Add(MeshGen::Cylinder(0.07f, 1.0f, coarse ? 4 : 6), {0.25f, 2.2f, 0}, Quaternion::Euler(0, 0, -40), bark);
  const Vector3 blobs[5] = {{0, 3.4f, 0}, {0.8f, 2.9f, 0.3f}, {-0.7f, 3.0f, -0.4f}, {0.2f, 2.8f, -0.8f}, {-0.2f, 4.2f, 0.2f}};
  const float sizes[5] = {1.5f, 1.0f, 1.05f, 0.95f, 1.0f};
  for (int i = 0; i < 5; ++i) {
    uint32_t k = (seed * 7 + i * 3) % 3;
    b.Add(coarse ? MeshGen::Sphere(sizes[i], 7, 5) : MeshGen::Sphere(sizes[i], 10, 7), blobs[i],
          Quaternion::Euler(0, seed * 37.0f + i * 50.0f, 0), leaves[k]);
  }
  auto m = b.Build();
  m->name = "Tree";
  return m;
}

std::shared_ptr<Mesh> PineLook(bool coarse) {
  MeshBuilder b;
  b.Add(MeshGen::Cylinder(0.16f, 1.4f, coarse ? 5 : 8), {0, 0.7f, 0}, {}, {0.4f, 0.27f, 0.16f});
  const Color needles{0.13f, 0.36f, 0.2f};
  // Cones 2.2 tall set 1.1 apart, so each hides the upper half of the one below. The radii shrink
  // from 1.5 through 1.15 to 0.8 and the green lightens upward, with the tip at 5.2.
  for (int i = 0; i < 3; ++i)
    b.Add(MeshGen::Cone(1.5f - i * 0.35f, 2.2f, coarse ? 7 : 12), {0, 1.9f + i * 1.1f, 0},
          Quaternion::Euler(0, i * 20.0f, 0), Shade(needles, 1.0f + i * 0.12f));
  auto m = b.Build();
  m->name = "Pine";
  return m;
}

std::shared_ptr<Mesh> FenceLook(const Color& wood, bool coarse) {
  MeshBuilder b;
  for (float x : {-1.5f, 1.5f}) {
    b.Add(MeshGen::Box({0.14f, 1.2f, 0.14f}), {x, 0.6f, 0}, {}, wood);
    // The post caps are a pixel or two from afar.
    if (!coarse) b.Add(MeshGen::Box({0.18f, 0.06f, 0.18f}), {x, 1.22f, 0}, {}, Shade(wood, 0.9f));
  }
  // The rails end at the post centres, so pieces laid 3 m apart join into an unbroken fence, with
  // the posts coinciding.
  b.Add(MeshGen::Box({3.0f, 0.14f, 0.06f}), {0, 0.95f, 0.05f}, {}, wood);
  b.Add(MeshGen::Box({3.0f, 0.14f, 0.06f}), {0, 0.5f, 0.05f}, {}, wood);
  auto m = b.Build();
  m->name = "Fence";
  return m;
}

std::shared_ptr<Mesh> HayBaleLook(bool coarse) {
  MeshBuilder b;
  const Color straw{0.86f, 0.72f, 0.38f};
  const int sides = coarse ? 9 : 20;
  b.Add(MeshGen::Cylinder(0.62f, 1.2f, sides), {0, 0.62f, 0}, kAxisX, straw);
  // Narrower but 2 cm longer than the body, so it shows as a lighter disc standing 1 cm out of
  // each end.
  b.Add(MeshGen::Cylinder(0.5f, 1.22f, sides), {0, 0.62f, 0}, kAxisX, Shade(straw, 1.08f));
  // The bands are 1.5 cm larger in radius than the straw, enough to show above its surface.
  for (float x : {-0.3f, 0.3f}) b.Add(MeshGen::Cylinder(0.635f, 0.04f, sides), {x, 0.62f, 0}, kAxisX, Shade(straw, 0.8f));
  auto m = b.Build();
  m->name = "HayBale";
  return m;
}
}  // namespace

// Nothing is cached: each call builds two new meshes. Code that needs many trees should share one
// result.
std::shared_ptr<Mesh> Tree(uint32_t seed) { return WithCoarse(TreeLook(seed, false), TreeLook(seed, true), kTreeCoarseFrom); }

std::shared_ptr<Mesh> Pine() { return WithCoarse(PineLook(false), PineLook(true), kTreeCoarseFrom); }

std::shared_ptr<Mesh> Fence(const Color& wood) {
  return WithCoarse(FenceLook(wood, false), FenceLook(wood, true), kFenceCoarseFrom);
}

std::shared_ptr<Mesh> HayBale() { return WithCoarse(HayBaleLook(false), HayBaleLook(true), kBaleCoarseFrom); }

std::shared_ptr<Mesh> Silo() {
  MeshBuilder b;
  const Color metal{0.78f, 0.8f, 0.82f};
  b.Add(MeshGen::Cylinder(1.6f, 7.0f, 28), {0, 3.5f, 0}, {}, metal);
  // Hoops at each metre from 1 to 6, 3 cm proud of the wall.
  for (int i = 1; i < 7; ++i) b.Add(MeshGen::Cylinder(1.63f, 0.08f, 28), {0, i * 1.0f, 0}, {}, Shade(metal, 0.8f));
  b.Add(MeshGen::Cone(1.75f, 1.3f, 28), {0, 7.65f, 0}, {}, {0.6f, 0.62f, 0.66f});
  b.Add(MeshGen::Cylinder(0.25f, 0.3f, 10), {0, 8.4f, 0}, {}, {0.5f, 0.52f, 0.55f});
  // Rungs run from 0.5 to 7.0 in steps of 0.5, held 10 cm outside the wall, whose radius is 1.6.
  for (int i = 0; i < 14; ++i)  // ladder rungs
    b.Add(MeshGen::Box({0.5f, 0.04f, 0.04f}), {0, 0.5f + i * 0.5f, -1.7f}, {}, {0.35f, 0.35f, 0.38f});
  for (float x : {-0.25f, 0.25f}) b.Add(MeshGen::Box({0.05f, 7.0f, 0.05f}), {x, 3.6f, -1.7f}, {}, {0.35f, 0.35f, 0.38f});
  auto m = b.Build();
  m->name = "Silo";
  return m;
}

std::shared_ptr<Material> PaintedMaterial() {
  // Made on the first call and shared from then on, as are the three materials below. Changing the
  // returned material changes every object that uses it.
  static auto m = [] {
    auto mat = std::make_shared<Material>();
    mat->name = "Painted";
    mat->smoothness = 0.45f;
    return mat;
  }();
  return m;
}

std::shared_ptr<Material> MatteMaterial() {
  static auto m = [] {
    auto mat = std::make_shared<Material>();
    mat->name = "Matte";
    mat->smoothness = 0.0f;
    return mat;
  }();
  return m;
}

std::shared_ptr<Material> PlankMaterial() {
  static auto m = [] {
    auto mat = std::make_shared<Material>();
    mat->name = "Planks";
    mat->mainTexture = TextureGen::Planks(128, 8, {0.92f, 0.9f, 0.88f}, 4);
    mat->mainTextureScale = {3, 3};
    mat->smoothness = 0.05f;
    return mat;
  }();
  return m;
}

std::shared_ptr<Material> RoofMaterial() {
  static auto m = [] {
    auto mat = std::make_shared<Material>();
    mat->name = "Roof";
    mat->mainTexture = TextureGen::Shingles(128, {0.9f, 0.9f, 0.92f}, 5);
    mat->mainTextureScale = {3, 4};
    mat->smoothness = 0.15f;
    return mat;
  }();
  return m;
}

std::shared_ptr<Texture2D> CropPlant(int width, int height, uint32_t seed) {
  auto t = std::make_shared<Texture2D>(std::max(1, width), std::max(1, height));
  // Transparent pixels carry the stalk colour, so smaller mip levels keep light edges.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) t->SetPixel(x, y, Color(0.85f, 0.93f, 0.72f, 0.0f));
  // Tints multiply this: stalks are a light green-white, ears a light cream, so a green
  // tint gives a young plant and a yellow tint a ripe one.
  const int stalks = 7;
  for (int s = 0; s < stalks; ++s) {
    // The seven stalks share the middle 60 percent of the width, one slot each. The random shift
    // is at most 0.8 of a slot, so they stay in order: at a width of 64 a slot is about 5.5 pixels
    // and stalk 3 stands between 29.3 and 33.6.
    float base = width * (0.2f + 0.6f * (s + TextureGen::Rand01(s, 1, seed) * 0.8f) / stalks);
    float lean = (TextureGen::Rand01(s, 2, seed) - 0.5f) * width * 0.35f;
    // Between 72 and 97 percent of the height, so the tips stay below the upper edge.
    float top = height * (0.72f + 0.25f * TextureGen::Rand01(s, 3, seed));
    for (int y = 0; y < static_cast<int>(top); ++y) {
      float f = y / top;
      // The lean grows with the square of the height: the root stays put, and halfway up the stalk
      // has moved only a quarter of the way.
      float cx = base + lean * f * f;
      float half = 1.2f * (1.0f - 0.4f * f);
      bool ear = f > 0.72f;
      // Over the top 28 percent the sine runs from 0 to pi, so the ear swells and closes again.
      // Its half width is 0.8 at both ends and about 2.7 in the middle, at f = 0.86.
      float w = ear ? half * 2.4f * std::sin((f - 0.72f) / 0.28f * Mathf::PI) + 0.8f : half;
      for (int x = static_cast<int>(cx - w - 1); x <= static_cast<int>(cx + w + 1); ++x) {
        // Soft edge by distance from the stalk's centre line: full cover up to w - 0.5, none from
        // w + 0.5, and half at exactly w.
        float cover = Mathf::Clamp01(w + 0.5f - std::fabs(x + 0.5f - cx));
        if (cover <= 0) continue;
        Color c = ear ? Color(1.0f, 0.96f, 0.82f) : Color(0.80f, 0.95f, 0.70f);
        // Darkest at the root, 0.8, rising to full brightness at the tip.
        c = Shade(c, 0.8f + 0.2f * f);
        Color old = t->GetPixel(x, y);
        // Keeps the larger alpha, so the faint edge of a later stalk cannot cut a gap into one
        // already drawn. The colour is the later stalk's.
        c.a = std::max(old.a, cover);
        if (x >= 0 && x < width) t->SetPixel(x, y, c);
      }
    }
  }
  // With repeat, filtering would blend the opaque roots of the bottom row into the transparent top
  // edge.
  t->wrapMode = WrapMode::Clamp;
  t->Apply();
  return t;
}

void Register() {
  AddTextureGenerator("cropPlant", [](const ProceduralTexture& p) {
    return CropPlant(p.Int("width", 64, 4, 2048), p.Int("height", 128, 4, 2048), p.seed);
  });
  // The tractor stands for the whole set: once it is registered, a further call adds only the
  // texture generator above. Registering another mesh under this name first would leave out all
  // the rest.
  if (RenderAssets::FindMesh("Tractor")) return;
  RenderAssets::AddMesh("Tractor", Tractor());
  RenderAssets::AddMesh("TractorBody", Tractor({0.78f, 0.1f, 0.08f}, false));
  // The parts the store repaints, and the rest of the body without them.
  RenderAssets::AddMesh("TractorTrim", Tractor({0.78f, 0.1f, 0.08f}, false, kTractorTrim));
  // The glass is built together with the trim here, so it gets the darker tint, not the
  // see-through one. The body colour goes unused, as neither paint nor roof is in the mask.
  RenderAssets::AddMesh("TractorTrimWheels", Tractor({0.78f, 0.1f, 0.08f}, true, kTractorTrim | kTractorGlass));
  RenderAssets::AddMesh("TractorGlass", Tractor({1, 1, 1}, false, kTractorGlass));
  RenderAssets::AddMesh("TractorPaint", Tractor({1, 1, 1}, false, kTractorPaint));
  RenderAssets::AddMesh("TractorRoof", Tractor({1, 1, 1}, false, kTractorRoof));
  // The size of the tractor's rear wheels, to go with the bodies built without any; the front ones
  // are 0.46 by 0.3.
  RenderAssets::AddMesh("Wheel", Wheel(0.78f, 0.52f));
  RenderAssets::AddMesh("Barn", BarnBody());
  RenderAssets::AddMesh("BarnRoof", BarnRoof());
  RenderAssets::AddMesh("Tree", Tree());
  RenderAssets::AddMesh("Pine", Pine());
  RenderAssets::AddMesh("Fence", Fence());
  RenderAssets::AddMesh("HayBale", HayBale());
  RenderAssets::AddMesh("Silo", Silo());
  RenderAssets::AddMaterial("Painted", PaintedMaterial());
  RenderAssets::AddMaterial("Matte", MatteMaterial());
  RenderAssets::AddMaterial("Planks", PlankMaterial());
  RenderAssets::AddMaterial("Roof", RoofMaterial());
}

}  // namespace FarmArt

}  // namespace furrow
