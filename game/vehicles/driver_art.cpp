#include "game/vehicles/driver_art.h"

#include <algorithm>
#include <cmath>

#include "engine/render/mesh_gen.h"
#include "engine/render/render_assets.h"
#include "engine/render/render_codecs.h"
#include "engine/render/skid_marks.h"

namespace furrow {

namespace DriverArt {

std::shared_ptr<Mesh> SteeringWheel(float radius) {
  const Color rim{0.12f, 0.12f, 0.13f}, spoke{0.28f, 0.28f, 0.3f}, hub{0.78f, 0.1f, 0.08f};
  MeshBuilder b;
  // The rim: short boxes round the circle, each turned along it.
  const int pieces = 18;
  const float chord = 2.0f * radius * std::sin(Mathf::PI / pieces) * 1.08f;
  for (int i = 0; i < pieces; ++i) {
    const float a = 360.0f * i / pieces;
    const Quaternion r = Quaternion::Euler(0, a, 0);
    b.Add(MeshGen::Box({chord, 0.035f, 0.035f}), r * Vector3{0, 0, radius}, r, rim);
  }
  // Three spokes (left, right, down toward the driver's lap) and the hub.
  for (float a : {90.0f, 270.0f, 180.0f}) {
    const Quaternion r = Quaternion::Euler(0, a, 0);
    b.Add(MeshGen::Box({0.03f, 0.02f, radius}), r * Vector3{0, -0.01f, radius * 0.5f}, r, spoke);
  }
  b.Add(MeshGen::Cylinder(0.045f, 0.05f, 12), {0, -0.01f, 0}, {}, hub);
  b.Add(MeshGen::Cylinder(0.025f, 0.5f, 8), {0, -0.27f, 0}, {}, spoke);  // the column
  auto m = b.Build();
  m->name = "CabSteeringWheel";
  return m;
}

std::shared_ptr<Texture2D> TyreTread(int size, int lugs) {
  size = std::max(8, size);
  lugs = std::max(1, lugs);
  auto t = std::make_shared<Texture2D>(size, size);
  // Across the track (u) the print fades at both edges; along it (v) chevron lugs repeat.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      const float across = std::fabs(u - 0.5f) * 2.0f;  // 0 middle .. 1 edge
      const float phase = v * lugs + across * 0.7f;
      const bool lug = phase - std::floor(phase) < 0.45f && across > 0.12f;
      const float edge = Mathf::Clamp01((1.0f - across) * 6.0f);
      t->SetPixel(x, y, Color(1, 1, 1, (lug ? 1.0f : 0.55f) * edge));
    }
  t->wrapMode = WrapMode::Repeat;
  t->Apply();
  return t;
}

void Register() {
  AddTextureGenerator("tyreTread", [](const ProceduralTexture& p) { return TyreTread(p.size, p.Int("count", 3, 1, 64)); });
  if (RenderAssets::FindMesh("CabSteeringWheel")) return;
  RenderAssets::AddMesh("CabSteeringWheel", SteeringWheel());
  // The tracks' material: the marks' own (transparent, drawn on the ground before the rest)
  // with the tyre print.
  auto track = std::make_shared<Material>(*SkidMarks::DefaultMaterial());
  track->name = "TyreTrack";
  track->mainTexture = TyreTread();
  RenderAssets::AddMaterial("TyreTrack", track);
}

}  // namespace DriverArt

}  // namespace furrow
