/*
 * Builds meshes from formulas and joins them. A shape appends vertices with normals and uvs, then
 * triangles through AddTri, and ends in Finish. Vertices must exist before the triangles that use
 * them, because AddTri reads their positions to settle the winding. MeshBuilder only gathers parts
 * and keeps their meshes alive; Merge does the work, baking placements and tints into one set of
 * arrays.
 */
#include "engine/render/mesh_gen.h"

#include <algorithm>
#include <cmath>

namespace furrow {

namespace {

// Appends a triangle, ordered so that it is clockwise seen from the side `outward` points to.
void AddTri(Mesh& m, uint32_t a, uint32_t b, uint32_t c, const Vector3& outward) {
  Vector3 n = Vector3::Cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
  // Swapping two corners reverses the winding, so callers may pass corners in either order as long
  // as `outward` is right.
  if (Vector3::Dot(n, outward) < 0) std::swap(b, c);
  m.indices.push_back(a);
  m.indices.push_back(b);
  m.indices.push_back(c);
}

// Grows the three arrays together, so they stay one per vertex, and returns the new vertex's index
// for use in triangles.
uint32_t AddVertex(Mesh& m, const Vector3& p, const Vector3& n, const Vector2& uv) {
  m.vertices.push_back(p);
  m.normals.push_back(n);
  m.uv.push_back(uv);
  return static_cast<uint32_t>(m.vertices.size() - 1);
}

std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> m, const char* name) {
  m->name = name;
  // Bounds come from the vertices present now, so Finish has to follow the last AddVertex.
  m->RecalculateBounds();
  m->MarkChanged();
  return m;
}

// A disc of `segments` at height y facing `up` (+1) or down (-1).
void AddCap(Mesh& m, float radius, float y, int segments, float facing) {
  Vector3 n{0, facing, 0};
  // The cap has its own vertices even where the side already has some at the rim: their normals
  // differ, which keeps the edge sharp.
  uint32_t centre = AddVertex(m, {0, y, 0}, n, {0.5f, 0.5f});
  uint32_t first = static_cast<uint32_t>(m.vertices.size());
  // The last rim vertex repeats the first one's position, so the triangle loop can use first + i +
  // 1 without wrapping; 24 segments give 25 rim vertices.
  for (int i = 0; i <= segments; ++i) {
    float a = 2.0f * Mathf::PI * i / segments;
    float c = std::cos(a), s = std::sin(a);
    // `facing` flips u on the lower cap, so a texture reads unmirrored from below as well as from
    // above.
    AddVertex(m, {radius * c, y, radius * s}, n, {0.5f + 0.5f * c * facing, 0.5f + 0.5f * s});
  }
  for (int i = 0; i < segments; ++i) AddTri(m, centre, first + i, first + i + 1, n);
}

}  // namespace

namespace MeshGen {

std::shared_ptr<Mesh> Box(const Vector3& size) {
  auto m = std::make_shared<Mesh>();
  Vector3 h = size * 0.5f;
  struct Face {
    Vector3 n, u, v;
  };
  // u x v = n for each face; the texture's u runs along -u so it reads unmirrored from outside.
  const Face faces[6] = {
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {0, 0, -1}, {1, 0, 0}},
  };
  // Each face gets its own four vertices, 24 in all, because a corner shared by three faces could
  // hold only one normal.
  for (const Face& f : faces) {
    // Scaling by the half size puts the face on the box's surface: for size {2, 4, 6} the top
    // face's centre is at y = 2.
    Vector3 c = Vector3::Scale(f.n, h);
    Vector3 du = Vector3::Scale(f.u, h), dv = Vector3::Scale(f.v, h);
    uint32_t a = AddVertex(*m, c - du - dv, f.n, {1, 0});
    uint32_t b = AddVertex(*m, c + du - dv, f.n, {0, 0});
    uint32_t cc = AddVertex(*m, c + du + dv, f.n, {0, 1});
    uint32_t d = AddVertex(*m, c - du + dv, f.n, {1, 1});
    AddTri(*m, a, b, cc, f.n);
    AddTri(*m, a, cc, d, f.n);
  }
  return Finish(m, "Box");
}

std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments, bool caps) {
  segments = std::max(3, segments);
  auto m = std::make_shared<Mesh>();
  float y0 = -height * 0.5f, y1 = height * 0.5f;
  // One column more than there are segments: the seam is doubled so u can be 1 there as well as 0.
  // With a shared column the last strip would run the whole texture backwards.
  for (int i = 0; i <= segments; ++i) {
    float a = 2.0f * Mathf::PI * i / segments;
    Vector3 n{std::cos(a), 0, std::sin(a)};
    float u = static_cast<float>(i) / segments;
    AddVertex(*m, {radius * n.x, y0, radius * n.z}, n, {u, 0});
    AddVertex(*m, {radius * n.x, y1, radius * n.z}, n, {u, 1});
  }
  for (int i = 0; i < segments; ++i) {
    // Columns alternate bottom and top vertices, so i = 2 uses bottoms 4 and 6 and tops 5 and 7.
    uint32_t b0 = 2 * i, t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
    // The half step aims at the middle of the strip, which gives both of its triangles a reliable
    // outward side.
    float a = 2.0f * Mathf::PI * (i + 0.5f) / segments;
    Vector3 out{std::cos(a), 0, std::sin(a)};
    AddTri(*m, b0, b1, t1, out);
    AddTri(*m, b0, t1, t0, out);
  }
  if (caps) {
    AddCap(*m, radius, y1, segments, 1.0f);
    AddCap(*m, radius, y0, segments, -1.0f);
  }
  return Finish(m, "Cylinder");
}

std::shared_ptr<Mesh> Cone(float radius, float height, int segments, bool cap) {
  segments = std::max(3, segments);
  auto m = std::make_shared<Mesh>();
  float y0 = -height * 0.5f, y1 = height * 0.5f;
  // The side's normal rises by radius / height for each unit outward: radius 1 and height 2 give
  // 0.5. The floor avoids a division by zero on a flat cone.
  float slope = radius / std::max(height, 1e-6f);
  for (int i = 0; i <= segments; ++i) {
    float a = 2.0f * Mathf::PI * i / segments;
    float c = std::cos(a), s = std::sin(a);
    Vector3 n = Vector3{c, slope, s}.Normalized();
    float u = static_cast<float>(i) / segments;
    AddVertex(*m, {radius * c, y0, radius * s}, n, {u, 0});
    // The apex is repeated for every column, because each needs its own normal and u at the same
    // point.
    AddVertex(*m, {0, y1, 0}, n, {u, 1});
  }
  for (int i = 0; i < segments; ++i) {
    float a = 2.0f * Mathf::PI * (i + 0.5f) / segments;
    AddTri(*m, 2 * i, 2 * i + 2, 2 * i + 1, Vector3{std::cos(a), slope, std::sin(a)});
  }
  if (cap) AddCap(*m, radius, y0, segments, -1.0f);
  return Finish(m, "Cone");
}

std::shared_ptr<Mesh> Sphere(float radius, int segments, int rings) {
  segments = std::max(3, segments);
  rings = std::max(2, rings);
  auto m = std::make_shared<Mesh>();
  for (int r = 0; r <= rings; ++r) {
    float phi = Mathf::PI * r / rings;  // 0 at the top
    for (int s = 0; s <= segments; ++s) {
      float th = 2.0f * Mathf::PI * s / segments;
      // A unit direction from the centre, used as the normal and, times the radius, as the
      // position.
      Vector3 n{std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th)};
      AddVertex(*m, n * radius, n, {static_cast<float>(s) / segments, 1.0f - static_cast<float>(r) / rings});
    }
  }
  uint32_t row = segments + 1;
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      // Corners of one cell, with a and b on the upper row: 24 segments make rows of 25, so r = 1,
      // s = 3 gives 28, 29, 53 and 54.
      uint32_t a = r * row + s, b = a + 1, c = a + row, d = c + 1;
      // The sphere is centred on the origin, so the middle of the cell's diagonal also serves as
      // its outward direction.
      Vector3 out = (m->vertices[a] + m->vertices[d]) * 0.5f;
      if (r != 0) AddTri(*m, a, b, d, out);          // the top ring's upper triangles are points
      if (r != rings - 1) AddTri(*m, a, d, c, out);  // and so are the bottom ring's lower ones
    }
  return Finish(m, "Sphere");
}

std::shared_ptr<Mesh> Plane(float width, float depth, int columns, int rows) {
  // Below two vertices a side there are no cells, and the uv division by columns - 1 or rows - 1
  // would be by zero.
  columns = std::max(2, columns);
  rows = std::max(2, rows);
  auto m = std::make_shared<Mesh>();
  m->vertices.reserve(static_cast<size_t>(columns) * rows);
  for (int z = 0; z < rows; ++z)
    for (int x = 0; x < columns; ++x) {
      // u and v also place the vertex: with 11 columns over width 10, x = 3 gives u = 0.3 and
      // position -2.
      float u = static_cast<float>(x) / (columns - 1), v = static_cast<float>(z) / (rows - 1);
      AddVertex(*m, {(u - 0.5f) * width, 0, (v - 0.5f) * depth}, Vector3::up(), {u, v});
    }
  for (int z = 0; z + 1 < rows; ++z)
    for (int x = 0; x + 1 < columns; ++x) {
      uint32_t a = z * columns + x, b = a + 1, c = a + columns, d = c + 1;
      AddTri(*m, a, c, d, Vector3::up());
      AddTri(*m, a, d, b, Vector3::up());
    }
  return Finish(m, "Plane");
}

std::shared_ptr<Mesh> Quad(float width, float height, const Vector2& pivot) {
  auto m = std::make_shared<Mesh>();
  Vector3 n{0, 0, -1};
  // The pivot is the fraction of the quad that lands on the origin: width 2 with pivot.x 0.25 runs
  // from -0.5 to 1.5.
  float x0 = -pivot.x * width, y0 = -pivot.y * height;
  AddVertex(*m, {x0, y0, 0}, n, {0, 0});
  AddVertex(*m, {x0 + width, y0, 0}, n, {1, 0});
  AddVertex(*m, {x0 + width, y0 + height, 0}, n, {1, 1});
  AddVertex(*m, {x0, y0 + height, 0}, n, {0, 1});
  AddTri(*m, 0, 1, 2, n);
  AddTri(*m, 0, 2, 3, n);
  return Finish(m, "Quad");
}

std::shared_ptr<Mesh> Merge(const std::vector<Part>& parts) {
  auto out = std::make_shared<Mesh>();
  // The merged arrays must be empty or one per vertex. Normals and uvs therefore survive only if
  // all parts have them, while a single coloured or tinted part gives everything colours, with
  // white filling the gaps.
  bool anyColor = false, allNormals = true, allUv = true;
  for (const Part& p : parts) {
    if (!p.mesh) continue;
    anyColor |= p.tint || !p.mesh->colors.empty();
    allNormals &= p.mesh->normals.size() == p.mesh->vertices.size();
    allUv &= p.mesh->uv.size() == p.mesh->vertices.size();
  }
  for (const Part& p : parts) {
    if (!p.mesh) continue;
    const Mesh& m = *p.mesh;
    uint32_t base = static_cast<uint32_t>(out->vertices.size());
    const Matrix4x4& M = p.matrix;
    // Normals go through the inverse transpose; for rotation x scale that is M / scale^2.
    Vector3 s2{M.At(0, 0) * M.At(0, 0) + M.At(1, 0) * M.At(1, 0) + M.At(2, 0) * M.At(2, 0),
               M.At(0, 1) * M.At(0, 1) + M.At(1, 1) * M.At(1, 1) + M.At(2, 1) * M.At(2, 1),
               M.At(0, 2) * M.At(0, 2) + M.At(1, 2) * M.At(1, 2) + M.At(2, 2) * M.At(2, 2)};
    for (size_t i = 0; i < m.vertices.size(); ++i) {
      out->vertices.push_back(M.MultiplyPoint3x4(m.vertices[i]));
      if (allNormals) {
        Vector3 n = m.normals[i];
        // With a scale of 2 along x, s2.x is 4: dividing by 4 and multiplying by M leaves the half
        // that the inverse transpose asks for. An axis scaled to zero gives 0 instead of a
        // division by zero.
        n = {s2.x > 0 ? n.x / s2.x : 0, s2.y > 0 ? n.y / s2.y : 0, s2.z > 0 ? n.z / s2.z : 0};
        out->normals.push_back(M.MultiplyVector(n).Normalized());
      }
      if (allUv) out->uv.push_back(m.uv[i]);
      if (anyColor) {
        Color c = m.colors.empty() ? Color::white() : m.colors[i];
        out->colors.push_back(p.tint ? c * p.color : c);
      }
    }
    // Determinant of the upper 3x3, negative when an odd number of axes is mirrored: scale {-1, 1,
    // 1} gives -1.
    float det = M.At(0, 0) * (M.At(1, 1) * M.At(2, 2) - M.At(2, 1) * M.At(1, 2)) -
                M.At(0, 1) * (M.At(1, 0) * M.At(2, 2) - M.At(2, 0) * M.At(1, 2)) +
                M.At(0, 2) * (M.At(1, 0) * M.At(2, 1) - M.At(2, 0) * M.At(1, 1));
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
      // Indices shift by the vertices already merged: after a 24-vertex part, the next part's
      // index 5 becomes 29.
      out->indices.push_back(base + m.indices[t]);
      // A mirroring placement turns the winding around; swap to keep faces outward.
      out->indices.push_back(base + m.indices[det < 0 ? t + 2 : t + 1]);
      out->indices.push_back(base + m.indices[det < 0 ? t + 1 : t + 2]);
    }
  }
  // Needs the complete index list, so it runs after the loop; it rebuilds normals for all parts,
  // including those that had their own.
  if (!allNormals) out->RecalculateNormals();
  return Finish(out, "Merged");
}

void Paint(Mesh& mesh, const Color& c) {
  mesh.colors.assign(mesh.vertices.size(), c);
  mesh.MarkChanged();
}

}  // namespace MeshGen

MeshBuilder& MeshBuilder::Add(std::shared_ptr<Mesh> part, const Vector3& position, const Quaternion& rotation,
                              const Color& color, const Vector3& scale) {
  return Add(std::move(part), Matrix4x4::TRS(position, rotation, scale), color);
}

MeshBuilder& MeshBuilder::Add(std::shared_ptr<Mesh> part, const Matrix4x4& m, const Color& color) {
  if (!part) return *this;
  MeshGen::Part p;
  p.mesh = part.get();
  p.matrix = m;
  // Tint is set even for white, so a mesh built from any non-empty part carries vertex colours.
  p.tint = true;
  p.color = color;
  // The part holds a bare pointer; m_keep owns the mesh so that pointer stays valid until Build.
  m_parts.push_back(p);
  m_keep.push_back(std::move(part));
  return *this;
}

// Parts are read now, not at Add, so edits to their meshes in between show up. The list is kept,
// and another call makes another mesh.
std::shared_ptr<Mesh> MeshBuilder::Build() const { return MeshGen::Merge(m_parts); }

}  // namespace furrow
