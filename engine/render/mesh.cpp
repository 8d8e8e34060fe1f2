/*
 * Keeps a mesh's arrays consistent and signals changes through a version counter. SetColors, Clear
 * and RecalculateNormals raise the version themselves; RecalculateBounds does not. The release
 * hooks let a dying mesh give back its GPU buffers without this code calling the renderer
 * directly.
 */
#include "engine/render/mesh.h"

#include <cmath>

namespace furrow {

namespace detail {
void (*g_releaseMeshGpu)(uint32_t id) = nullptr;
void (*g_releaseTextureGpu)(uint32_t texture, uint32_t framebuffer, uint32_t depth) = nullptr;
}  // namespace detail

Mesh::Mesh() = default;

// The GPU id is left at 0; sharing it would make both destructors release the same buffers.
Mesh::Mesh(const Mesh& o)
    : name(o.name),
      vertices(o.vertices),
      normals(o.normals),
      uv(o.uv),
      colors(o.colors),
      indices(o.indices),
      subMeshes(o.subMeshes),
      sourceSpec(o.sourceSpec),
      m_bounds(o.m_bounds) {}

Mesh::~Mesh() {
  if (gpuId && detail::g_releaseMeshGpu) detail::g_releaseMeshGpu(gpuId);
}

SubMesh Mesh::GetSubMesh(int i) const {
  if (subMeshes.empty()) return {0, static_cast<uint32_t>(indices.size())};
  // An index out of range gives a zero-length range, so nothing is drawn for it.
  if (i < 0 || i >= static_cast<int>(subMeshes.size())) return {};
  return subMeshes[i];
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    m_bounds = {};
    return;
  }
  Vector3 lo = vertices[0], hi = vertices[0];
  for (const Vector3& v : vertices) {
    lo = Vector3::Min(lo, v);
    hi = Vector3::Max(hi, v);
  }
  // Extents are half sizes: x from 1 to 5 gives centre 3 and extent 2.
  m_bounds.center = (lo + hi) * 0.5f;
  m_bounds.extents = (hi - lo) * 0.5f;
}

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vector3::zero());
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
    // Clockwise from the front in a left-handed frame: this cross product points outward,
    // and its length (twice the area) weights the mean.
    Vector3 n = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (Vector3& n : normals) {
    float m = n.Magnitude();
    // A vertex with no triangles, or only zero-area ones, sums to zero; dividing by that length
    // would give NaN.
    n = m > 1e-12f ? n / m : Vector3::up();
  }
  MarkChanged();
}

bool Mesh::SetColors(const std::vector<Color>& c) {
  // An empty array is accepted and takes the mesh back to plain white.
  if (!c.empty() && c.size() != vertices.size()) return false;
  colors = c;
  MarkChanged();
  return true;
}

void Mesh::Clear() {
  vertices.clear();
  normals.clear();
  uv.clear();
  colors.clear();
  indices.clear();
  subMeshes.clear();
  m_bounds = {};
  MarkChanged();
}

std::string Mesh::Validate() const {
  size_t n = vertices.size();
  if (!normals.empty() && normals.size() != n) return "normals and vertices differ in count";
  if (!uv.empty() && uv.size() != n) return "uv and vertices differ in count";
  if (!colors.empty() && colors.size() != n) return "colors and vertices differ in count";
  if (indices.size() % 3 != 0) return "index count is not a multiple of 3";
  for (uint32_t i : indices)
    if (i >= n) return "index " + std::to_string(i) + " is past the last vertex";
  // The sum is made in size_t, so where that is 64 bits two large 32-bit values can't wrap past
  // the check.
  for (const SubMesh& s : subMeshes)
    if (static_cast<size_t>(s.firstIndex) + s.indexCount > indices.size()) return "sub-mesh runs past the indices";
  return "";
}

}  // namespace furrow
