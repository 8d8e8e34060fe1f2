/*
 * Tracks enabled renderers, gives them and mesh filters private copies of shared materials and
 * meshes on request, and turns mesh renderers into queue entries. Collect takes the mesh from
 * DrawnMesh, which may fold in overlay colours, then tests its world bounds and adds one entry per
 * sub-mesh. Copies are made once and remembered in m_instanced and m_own; the setters clear those
 * marks, so the next request copies again.
 */
#include "engine/render/mesh_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/draw_queue.h"

namespace furrow {

namespace {
std::vector<RendererComponent*>& Enabled() {
  // Built on first call, so it is ready even for a renderer enabled during static initialisation.
  static std::vector<RendererComponent*> l;
  return l;
}
}  // namespace

Bounds TransformBounds(const Bounds& b, const Matrix4x4& m) {
  Bounds out;
  out.center = m.MultiplyPoint3x4(b.center);
  // Absolute values add up each axis's reach whichever way it points: extents {1, 1, 1} turned 45
  // degrees about Y reach about 1.41 along x and z.
  for (int r = 0; r < 3; ++r)
    out.extents[r] = std::fabs(m.At(r, 0)) * b.extents.x + std::fabs(m.At(r, 1)) * b.extents.y +
                     std::fabs(m.At(r, 2)) * b.extents.z;
  return out;
}

const std::vector<RendererComponent*>& RendererComponent::All() { return Enabled(); }

// Removes a renderer that dies while still enabled, so the list keeps no dangling pointer to it.
RendererComponent::~RendererComponent() { RendererComponent::OnDisable(); }

void RendererComponent::OnEnable() {
  auto& l = Enabled();
  // The search keeps a repeated enable from listing, and so drawing, a renderer twice.
  if (std::find(l.begin(), l.end(), this) == l.end()) l.push_back(this);
}

void RendererComponent::OnDisable() {
  auto& l = Enabled();
  auto it = std::find(l.begin(), l.end(), this);
  if (it != l.end()) l.erase(it);
  m_visible = false;
}

void RendererComponent::set_sharedMaterial(std::shared_ptr<Material> m) {
  if (materials.empty()) materials.resize(1);
  materials[0] = std::move(m);
  // The incoming material is shared, so material() must copy it before handing it out for edits.
  if (!m_instanced.empty()) m_instanced[0] = false;
}

Material* RendererComponent::material() {
  if (materials.empty()) materials.push_back(std::make_shared<Material>());
  // `materials` can be resized from outside; new slots start out as not yet copied.
  if (m_instanced.size() < materials.size()) m_instanced.resize(materials.size(), false);
  if (!m_instanced[0]) {
    // An empty slot becomes a default material, so the result is never null.
    auto copy = std::make_shared<Material>(materials[0] ? *materials[0] : Material());
    copy->name = (materials[0] ? materials[0]->name : std::string("Default")) + " (Instance)";
    materials[0] = std::move(copy);
    m_instanced[0] = true;
  }
  return materials[0].get();
}

const std::vector<std::shared_ptr<Material>>& RendererComponent::GetMaterials() {
  if (m_instanced.size() < materials.size()) m_instanced.resize(materials.size(), false);
  for (size_t i = 0; i < materials.size(); ++i)
    if (!m_instanced[i]) {
      auto copy = std::make_shared<Material>(materials[i] ? *materials[i] : Material());
      copy->name = (materials[i] ? materials[i]->name : std::string("Default")) + " (Instance)";
      materials[i] = std::move(copy);
      m_instanced[i] = true;
    }
  return materials;
}

Bounds RendererComponent::bounds() const {
  Bounds b;
  if (const Transform* t = transform()) b.center = t->position();
  return b;
}

Mesh* MeshFilter::mesh() {
  if (!m_own) {
    // The copy has its own GPU id, so painting it leaves other users of the shared mesh alone.
    // Without a shared mesh this starts an empty one.
    sharedMesh = sharedMesh ? std::make_shared<Mesh>(*sharedMesh) : std::make_shared<Mesh>();
    m_own = true;
  }
  return sharedMesh.get();
}

MeshFilter* MeshRenderer::filter() const {
  MeshFilter* f = m_filter.Get();
  // Looked up again whenever the cached reference reads as none, so a filter added later is found.
  if (!f && gameObject()) {
    f = gameObject()->GetComponent<MeshFilter>();
    m_filter = Ref<MeshFilter>(f);
  }
  return f;
}

const Mesh* MeshRenderer::DrawnMesh() {
  MeshFilter* f = filter();
  const Mesh* base = f ? f->sharedMesh.get() : nullptr;
  if (!base) return nullptr;
  const Mesh* extra = additionalVertexStreams.get();
  // The overlay needs one colour for each base vertex; otherwise the merged mesh is dropped and
  // the base drawn plain.
  if (!extra || extra->vertices.size() != base->vertices.size() || extra->colors.size() != base->vertices.size()) {
    m_merged.reset();
    return base;
  }
  if (!m_merged || m_mergedFrom != base || m_mergedVersions[0] != base->Version() ||
      m_mergedVersions[1] != extra->Version()) {
    // For the same base the merged mesh is refilled in place, keeping its GPU id, so repainting
    // the overlay doesn't create a new mesh each time.
    if (!m_merged || m_mergedFrom != base) m_merged = std::make_shared<Mesh>(*base);
    else {
      m_merged->vertices = base->vertices;
      m_merged->normals = base->normals;
      m_merged->uv = base->uv;
      m_merged->indices = base->indices;
      m_merged->subMeshes = base->subMeshes;
      m_merged->set_bounds(base->bounds());
    }
    m_merged->colors = extra->colors;
    m_merged->MarkChanged();
    m_mergedFrom = base;
    m_mergedVersions[0] = base->Version();
    m_mergedVersions[1] = extra->Version();
  }
  return m_merged.get();
}

Bounds MeshRenderer::bounds() const {
  MeshFilter* f = filter();
  const Transform* t = transform();
  if (!f || !f->sharedMesh || !t) return RendererComponent::bounds();
  // The overlay changes colours only, so the filter's mesh is enough here.
  return TransformBounds(f->sharedMesh->bounds(), t->localToWorldMatrix());
}

void MeshRenderer::Collect(DrawQueue& q, const Camera&) {
  const Mesh* mesh = DrawnMesh();
  const Transform* t = transform();
  if (!mesh || !t || materials.empty()) return;
  Matrix4x4 m = t->localToWorldMatrix();
  Bounds wb = TransformBounds(mesh->bounds(), m);
  if (!q.Visible(wb)) return;
  // Being drawn into a shadow map doesn't count as being seen.
  if (!q.shadowPass) m_visible = true;
  int subs = mesh->subMeshCount();
  for (int i = 0; i < subs; ++i) {
    // Extra materials beyond the sub-meshes are ignored; missing ones reuse the last.
    const Material* mat = materials[std::min<size_t>(i, materials.size() - 1)].get();
    if (!mat) continue;
    bool added = q.Add(mesh, i, mat, mat->mainTexture.get(), m, Color::white(), {0, 0, 1, 1}, castShadows,
                       receiveShadows, nullptr);
    // entries.back() is this sub-mesh's entry only if Add reported adding one.
    if (added && mat->IsTransparent()) {
      // Transparent things sort by their centre, not their origin.
      q.entries.back().depth = Vector3::Dot(wb.center - q.viewPosition, q.viewForward);
    }
  }
}

}  // namespace furrow
