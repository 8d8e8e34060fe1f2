#include "game/vehicles/driver_art.h"

#include <cmath>

#include "engine/render/mesh_gen.h"
#include "engine/render/render_assets.h"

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

void Register() {
  if (RenderAssets::FindMesh("CabSteeringWheel")) return;
  RenderAssets::AddMesh("CabSteeringWheel", SteeringWheel());
}

}  // namespace DriverArt

}  // namespace furrow
