// Triangle meshes: positions, normals, texture coordinates, vertex colours and indices,
// with sub-meshes for several materials. Kept on the CPU; the renderer uploads on change.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace furrow {

struct SubMesh {
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

class Mesh {
 public:
  Mesh();
  ~Mesh();
  Mesh(const Mesh& other);  // a copy with its own GPU buffers
  Mesh& operator=(const Mesh&) = delete;

  std::string name;
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;   // empty or one per vertex
  std::vector<Vector2> uv;        // empty or one per vertex
  std::vector<Color> colors;      // empty (white) or one per vertex
  std::vector<uint32_t> indices;  // triangles; clockwise seen from the front (left-handed frame)
  std::vector<SubMesh> subMeshes; // empty = one sub-mesh of every index
  // What content said to build this mesh from ({"shape": "box", ...}); written back on save.
  std::string sourceSpec;
  // A cheaper look of the same thing (the same sub-meshes) for things at least `coarseFrom`
  // metres away, on the quality tiers that allow it. A copy has none: it may be edited.
  std::shared_ptr<const Mesh> coarse;
  float coarseFrom = 0.0f;

  int vertexCount() const { return static_cast<int>(vertices.size()); }
  int triangleCount() const { return static_cast<int>(indices.size() / 3); }
  int subMeshCount() const { return subMeshes.empty() ? 1 : static_cast<int>(subMeshes.size()); }
  SubMesh GetSubMesh(int i) const;

  const Bounds& bounds() const { return m_bounds; }
  void set_bounds(const Bounds& b) { m_bounds = b; }
  void RecalculateBounds();
  // Smooth normals: each vertex gets the area-weighted mean of its triangles' normals.
  void RecalculateNormals();

  // Vertex colours, as game code writes and reads them (a wrong-length array is refused).
  bool SetColors(const std::vector<Color>& c);
  const std::vector<Color>& GetColors() const { return colors; }
  void Clear();

  // Empty when the arrays fit together; otherwise what is wrong (an index past the vertices...).
  std::string Validate() const;

  // Call after editing the arrays directly, so the renderer uploads them again.
  void MarkChanged() { ++m_version; }
  uint32_t Version() const { return m_version; }
  // Renderer-side id of the uploaded buffers (0 = none yet).
  uint32_t gpuId = 0;
  uint32_t gpuVersion = 0;

 private:
  Bounds m_bounds;
  uint32_t m_version = 1;
};

// Called with a mesh's or texture's GPU id when it dies; set by the GL renderer.
namespace detail {
extern void (*g_releaseMeshGpu)(uint32_t id);
extern void (*g_releaseTextureGpu)(uint32_t texture, uint32_t framebuffer, uint32_t depth);
}  // namespace detail

}  // namespace furrow
