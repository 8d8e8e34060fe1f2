// What the scene draws: the renderer component base (materials, shadows, enabled), the mesh
// filter that holds a mesh, and the mesh renderer that draws it.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace furrow {

class Camera;
struct DrawQueue;

// Base of everything the renderer draws. Enabled renderers on active objects are drawn.
class RendererComponent : public Behaviour {
 public:
  std::vector<std::shared_ptr<Material>> materials;  // one per sub-mesh
  bool castShadows = true;
  bool receiveShadows = true;

  // The first material as shared by every renderer using it.
  std::shared_ptr<Material> sharedMaterial() const { return materials.empty() ? nullptr : materials[0]; }
  void set_sharedMaterial(std::shared_ptr<Material> m);
  // This renderer's own copy of its first material, made on first use (later changes of the
  // shared one no longer reach it).
  Material* material();
  void set_material(std::shared_ptr<Material> m) { set_sharedMaterial(std::move(m)); }
  // Own copies of every material.
  const std::vector<std::shared_ptr<Material>>& GetMaterials();
  bool isVisible() const { return m_visible; }

  // Adds what this renderer draws for a camera to the queue (called by the renderer).
  virtual void Collect(DrawQueue& queue, const Camera& camera) = 0;
  // World-space bounds (used for culling and by game code).
  virtual Bounds bounds() const;

  // Every enabled renderer, in the order they were enabled.
  static const std::vector<RendererComponent*>& All();

  ~RendererComponent() override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  bool m_visible = false;
  std::vector<bool> m_instanced;  // materials[i] is this renderer's own copy
  friend class Renderer;
};

class MeshFilter : public Component {
 public:
  std::shared_ptr<Mesh> sharedMesh;
  // This object's own copy of the mesh, made on first use (painting vertex colours).
  Mesh* mesh();
  void set_mesh(std::shared_ptr<Mesh> m) {
    sharedMesh = std::move(m);
    m_own = false;
  }

 private:
  bool m_own = false;
};

class MeshRenderer : public RendererComponent {
 public:
  // A mesh whose vertex colours replace those of the filter's mesh (a stored overlay of a
  // painted ground). Ignored when its vertex count differs.
  std::shared_ptr<Mesh> additionalVertexStreams;
  void SetAdditionalVertexStreamsMesh(std::shared_ptr<Mesh> m) { additionalVertexStreams = std::move(m); }

  MeshFilter* filter() const;
  const Mesh* DrawnMesh();
  void Collect(DrawQueue& queue, const Camera& camera) override;
  Bounds bounds() const override;

 private:
  mutable Ref<MeshFilter> m_filter;  // found on first use; reads as none if it is removed
  std::shared_ptr<Mesh> m_merged;  // filter mesh with the overlay's colours
  const Mesh* m_mergedFrom = nullptr;
  uint32_t m_mergedVersions[2] = {0, 0};
};

// Mesh bounds carried through a matrix (an axis-aligned box around the turned box).
Bounds TransformBounds(const Bounds& b, const Matrix4x4& m);

}  // namespace furrow
