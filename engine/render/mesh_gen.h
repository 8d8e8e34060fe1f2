// Shapes built in code: boxes, cylinders, spheres, cones and vertex grids, centred on the
// origin with Y up, plus merging of shapes (with placements and colours) into one mesh.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/mesh.h"

namespace furrow {

namespace MeshGen {
std::shared_ptr<Mesh> Box(const Vector3& size = {1, 1, 1});
// Axis along Y; `segments` around (at least 3). Caps close both ends.
std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 1.0f, int segments = 24, bool caps = true);
// Base at -height/2, apex at +height/2.
std::shared_ptr<Mesh> Cone(float radius = 0.5f, float height = 1.0f, int segments = 24, bool cap = true);
// `segments` around, `rings` from pole to pole (at least 2).
std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
// A grid in the XZ plane facing up with `columns` x `rows` vertices (each at least 2);
// uv runs 0..1 across it. Field ground: its look lives in its vertex colours.
std::shared_ptr<Mesh> Plane(float width = 10.0f, float depth = 10.0f, int columns = 11, int rows = 11);
// A quad in the XY plane facing -Z (toward a camera looking along +Z): sprites, particles.
std::shared_ptr<Mesh> Quad(float width = 1.0f, float height = 1.0f, const Vector2& pivot = {0.5f, 0.5f});

struct Part {
  const Mesh* mesh = nullptr;
  Matrix4x4 matrix;         // placement of the part in the merged mesh
  bool tint = false;        // when set, the part's vertex colours are multiplied by `color`
  Color color = Color::white();
};
// One mesh of all parts (one sub-mesh). Mirroring placements keep their faces outward.
std::shared_ptr<Mesh> Merge(const std::vector<Part>& parts);

// Every vertex gets `c`.
void Paint(Mesh& mesh, const Color& c);
}  // namespace MeshGen

// Collects shapes with placements and colours, then merges them: a machine made of boxes
// and cylinders reads as one mesh and one draw.
class MeshBuilder {
 public:
  MeshBuilder& Add(std::shared_ptr<Mesh> part, const Vector3& position, const Quaternion& rotation = {},
                   const Color& color = Color::white(), const Vector3& scale = {1, 1, 1});
  MeshBuilder& Add(std::shared_ptr<Mesh> part, const Matrix4x4& m, const Color& color);
  std::shared_ptr<Mesh> Build() const;
  bool empty() const { return m_parts.empty(); }

 private:
  std::vector<std::shared_ptr<Mesh>> m_keep;
  std::vector<MeshGen::Part> m_parts;
};

}  // namespace furrow
