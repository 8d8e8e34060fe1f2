/*
 * Turns one view's renderers into instanced batches. Renderers are offered one at a time through
 * Add, which drops what the view can't see and stores the rest as an entry plus its instance data.
 * BuildBatches then groups the entries, copies the instances into batch order and leaves each
 * batch pointing at its own run of them. The frustum, viewer position, forward direction and
 * limits must be set before the first Add, because culling, sorting depth and the choice of coarse
 * mesh are settled there.
 */
#include "engine/render/draw_queue.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace furrow {

// A point is inside clip space when x, y and z each lie between -w and w, so each plane is the
// matrix's last row plus or minus one of the others. The planes are not normalised: their sign is
// meaningful, their value is not a distance.
Frustum Frustum::FromMatrix(const Matrix4x4& m) {
  Frustum f;
  auto row = [&](int r) { return Vector4{m.At(r, 0), m.At(r, 1), m.At(r, 2), m.At(r, 3)}; };
  Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  auto add = [](Vector4 a, Vector4 b, float s) { return Vector4{a.x + b.x * s, a.y + b.y * s, a.z + b.z * s, a.w + b.w * s}; };
  f.planes[0] = add(r3, r0, 1);
  f.planes[1] = add(r3, r0, -1);
  f.planes[2] = add(r3, r1, 1);
  f.planes[3] = add(r3, r1, -1);
  f.planes[4] = add(r3, r2, 1);
  f.planes[5] = add(r3, r2, -1);
  return f;
}

// Tests the box corner farthest along each plane's normal. For plane x >= 0, a centre at x = -3
// with extent 2 gives -3 + 2 = -1, so the box is outside. A box near a frustum corner can pass
// while being out of view, which costs a draw but loses nothing.
bool Frustum::Intersects(const Bounds& b) const {
  for (const Vector4& p : planes) {
    float d = p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w;
    float r = std::fabs(p.x) * b.extents.x + std::fabs(p.y) * b.extents.y + std::fabs(p.z) * b.extents.z;
    if (d + r < 0) return false;
  }
  return true;
}

bool DrawQueue::Visible(const Bounds& b) const {
  if (!frustum.Intersects(b)) return false;
  if (shadowPass && minCasterSize > 0.0f &&
      2.0f * std::max(b.extents.x, std::max(b.extents.y, b.extents.z)) < minCasterSize)
    return false;
  if (cullDistance > 0.0f) {
    // Distance from the viewer to the nearest point of the box.
    const Vector3 d = b.center - viewPosition;
    // Zero on an axis where the viewer is within the box's span: a centre 10 away with extent 4
    // counts as 6, and with extent 12 as 0. Large things therefore stay until their near side
    // passes the limit.
    const float dx = std::max(0.0f, std::fabs(d.x) - b.extents.x);
    const float dy = std::max(0.0f, std::fabs(d.y) - b.extents.y);
    const float dz = std::max(0.0f, std::fabs(d.z) - b.extents.z);
    if (dx * dx + dy * dy + dz * dz > cullDistance * cullDistance) return false;
  }
  return true;
}

// Rejections come before anything is stored, so a false return leaves both lists as they were.
// Without world bounds nothing is culled, and the model matrix's translation stands in for the
// centre.
bool DrawQueue::Add(const Mesh* mesh, uint32_t subMesh, const Material* material, const Texture* texture,
                    const Matrix4x4& model, const Color& tint, const Vector4& uvRect, bool castShadows,
                    bool receiveShadows, const Bounds* worldBounds) {
  if (!mesh || !material) return false;
  if (shadowPass && (!castShadows || material->IsTransparent())) return false;
  if (worldBounds && !Visible(*worldBounds)) return false;
  Vector3 p{model.m[12], model.m[13], model.m[14]};
  if (worldBounds) p = worldBounds->center;
  if (coarseScale > 0.0f && mesh->coarse && static_cast<int>(subMesh) < mesh->coarse->subMeshCount()) {
    // With coarseFrom 60 and coarseScale 2 the coarse mesh takes over from 30 away. It is swapped
    // in before the entry is made, so near and far copies land in different batches.
    const float far = mesh->coarseFrom / coarseScale;
    if ((p - viewPosition).SqrMagnitude() >= far * far) mesh = mesh->coarse.get();
  }
  DrawEntry e;
  e.mesh = mesh;
  e.material = material;
  e.texture = texture;
  e.subMesh = subMesh;
  e.instance = static_cast<uint32_t>(instances.size());
  e.depth = Vector3::Dot(p - viewPosition, viewForward);
  e.castShadows = castShadows;
  e.receiveShadows = receiveShadows;
  entries.push_back(e);
  instances.push_back({model, tint, uvRect});
  return true;
}

void DrawQueue::BuildBatches() {
  batches.clear();
  sortedInstances.clear();
  // Opaque and cut-out entries group by state in one pass (a hash of mesh, sub-mesh,
  // material, texture); transparent ones sort back to front and merge only when adjacent.
  struct Key {
    const Mesh* mesh;
    const Material* material;
    const Texture* texture;
    uint32_t sub;
    bool receive;
    bool operator==(const Key& o) const {
      return mesh == o.mesh && material == o.material && texture == o.texture && sub == o.sub && receive == o.receive;
    }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      size_t h = std::hash<const void*>()(k.mesh);
      h = h * 31 + std::hash<const void*>()(k.material);
      h = h * 31 + std::hash<const void*>()(k.texture);
      return h * 31 + k.sub * 2 + (k.receive ? 1 : 0);
    }
  };
  std::unordered_map<Key, uint32_t, KeyHash> groups;
  std::vector<uint32_t> batchOf(entries.size());
  std::vector<uint32_t> transparent;
  for (uint32_t i = 0; i < entries.size(); ++i) {
    const DrawEntry& e = entries[i];
    if (e.material->IsTransparent()) {
      transparent.push_back(i);
      continue;
    }
    Key k{e.mesh, e.material, e.texture, e.subMesh, e.receiveShadows};
    // The value is the index a new batch would get; emplace keeps the stored index when the key is
    // already known.
    auto [it, fresh] = groups.emplace(k, static_cast<uint32_t>(batches.size()));
    if (fresh) {
      DrawBatch b;
      b.mesh = e.mesh;
      b.material = e.material;
      b.texture = e.texture;
      b.subMesh = e.subMesh;
      b.receiveShadows = e.receiveShadows;
      b.queue = e.material->EffectiveQueue();
      b.nearestDepth = e.depth;
      b.instanceCount = 0;
      batches.push_back(b);
    }
    DrawBatch& b = batches[it->second];
    ++b.instanceCount;
    b.nearestDepth = std::min(b.nearestDepth, e.depth);
    batchOf[i] = it->second;
  }
  // Opaque batches nearest first, so the depth test spares the pixels hidden behind them.
  std::vector<uint32_t> order(batches.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    if (batches[a].queue != batches[b].queue) return batches[a].queue < batches[b].queue;
    return batches[a].nearestDepth < batches[b].nearestDepth;
  });
  std::vector<DrawBatch> sorted;
  sorted.reserve(batches.size() + transparent.size());
  std::vector<uint32_t> cursor(batches.size());
  uint32_t first = 0;
  for (uint32_t bi : order) {
    DrawBatch b = batches[bi];
    // Each batch reserves a consecutive run: counts of 3 and 2 start at 0 and 3. The cursors then
    // step through those runs as the entries are walked again in their original order.
    b.firstInstance = first;
    cursor[bi] = first;
    first += b.instanceCount;
    sorted.push_back(b);
  }
  sortedInstances.resize(first);
  for (uint32_t i = 0; i < entries.size(); ++i) {
    if (entries[i].material->IsTransparent()) continue;
    sortedInstances[cursor[batchOf[i]]++] = instances[entries[i].instance];
  }
  std::sort(transparent.begin(), transparent.end(), [&](uint32_t ia, uint32_t ib) {
    const DrawEntry& a = entries[ia];
    const DrawEntry& b = entries[ib];
    int qa = a.material->EffectiveQueue(), qb = b.material->EffectiveQueue();
    if (qa != qb) return qa < qb;
    if (a.depth != b.depth) return a.depth > b.depth;  // far first
    // std::sort is not stable, so the entry index settles ties and equal depths keep the order in
    // which they were added.
    return ia < ib;
  });
  for (uint32_t i : transparent) {
    const DrawEntry& e = entries[i];
    if (!sorted.empty()) {
      DrawBatch& b = sorted.back();
      // The transparent test stops a first transparent entry from joining the last opaque batch.
      // Transparent batches follow the opaque ones whatever their queue number.
      if (b.transparent && b.mesh == e.mesh && b.material == e.material && b.texture == e.texture &&
          b.subMesh == e.subMesh && b.receiveShadows == e.receiveShadows) {
        ++b.instanceCount;
        sortedInstances.push_back(instances[e.instance]);
        continue;
      }
    }
    DrawBatch b;
    b.mesh = e.mesh;
    b.material = e.material;
    b.texture = e.texture;
    b.subMesh = e.subMesh;
    b.firstInstance = static_cast<uint32_t>(sortedInstances.size());
    b.instanceCount = 1;
    b.receiveShadows = e.receiveShadows;
    b.transparent = true;
    b.queue = e.material->EffectiveQueue();
    b.nearestDepth = e.depth;
    sorted.push_back(b);
    sortedInstances.push_back(instances[e.instance]);
  }
  batches = std::move(sorted);
}

}  // namespace furrow
