// One view's list of things to draw, gathered from the scene's renderers each frame, and
// its grouping into instanced batches (same mesh, sub-mesh, material and texture).
// Batching is automatic rather than an explicit instanced group: tiles and plants stay plain
// template objects with renderers, and they batch by themselves whenever they share assets.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/material.h"

namespace furrow {

class Mesh;
class Material;
class Texture;

struct InstanceData {
  Matrix4x4 model;
  Color color = Color::white();   // multiplies the material colour (sprite tints, particles)
  Vector4 uvRect{0, 0, 1, 1};     // x, y offset and width, height scale of the texture coords
};

struct DrawEntry {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  const Texture* texture = nullptr;  // the texture drawn (the material's or a sprite's)
  uint32_t subMesh = 0;
  uint32_t instance = 0;             // index into DrawQueue::instances
  float depth = 0;                   // distance along the view, for sorting
  bool castShadows = true;
  bool receiveShadows = true;
};

struct DrawBatch {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  const Texture* texture = nullptr;
  uint32_t subMesh = 0;
  uint32_t firstInstance = 0;  // into DrawQueue::sortedInstances
  uint32_t instanceCount = 0;
  bool receiveShadows = true;
  bool transparent = false;
  int queue = RenderQueue::Geometry;
  float nearestDepth = 0;
};

struct Frustum {
  Vector4 planes[6];  // ax + by + cz + d >= 0 inside
  static Frustum FromMatrix(const Matrix4x4& viewProjection);
  bool Intersects(const Bounds& b) const;
};

struct DrawQueue {
  Frustum frustum;
  Vector3 viewPosition;
  Vector3 viewForward{0, 0, 1};
  Quaternion billboardRotation;  // rotation that turns quads to face the viewer
  Quaternion uprightBillboard;   // the same turned about the world's up axis only
  bool shadowPass = false;       // only shadow casters; transparent things are skipped
  uint32_t layerMask = 0xffffffffu;
  // Things farther than this from the viewer are left out (0: no limit), and in a shadow
  // pass things smaller than `minCasterSize` (their largest side, metres) cast no shadow.
  float cullDistance = 0.0f;
  float minCasterSize = 0.0f;
  // Distances count this many times over when choosing a mesh's coarse look (0: never).
  float coarseScale = 0.0f;

  // Whether something with these world bounds is drawn: in the frustum and passing the
  // distance and caster-size limits above.
  bool Visible(const Bounds& worldBounds) const;

  std::vector<InstanceData> instances;
  std::vector<DrawEntry> entries;

  void Clear() {
    instances.clear();
    entries.clear();
    batches.clear();
    sortedInstances.clear();
  }
  // Adds one instance of a mesh's sub-mesh; culled against the frustum when `worldBounds`
  // is given. Returns false when culled.
  bool Add(const Mesh* mesh, uint32_t subMesh, const Material* material, const Texture* texture,
           const Matrix4x4& model, const Color& tint, const Vector4& uvRect, bool castShadows, bool receiveShadows,
           const Bounds* worldBounds);

  // Sorts entries (opaque by state, transparent back to front) and groups runs of the same
  // mesh, sub-mesh, material and texture into batches with their instances in order.
  void BuildBatches();
  std::vector<DrawBatch> batches;
  std::vector<InstanceData> sortedInstances;
};

}  // namespace furrow
