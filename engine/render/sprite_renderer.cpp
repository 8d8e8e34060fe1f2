/*
 * Draws a sprite by stretching one shared unit quad with a matrix and choosing its part of the
 * texture with a rectangle. size() turns pixels into world units, bounds() builds a box from that
 * for culling, and Collect combines both with the billboard rotation from the queue before adding
 * an entry. Nothing is queued without a transform, a texture and a first material.
 */
#include "engine/render/sprite_renderer.h"

#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/draw_queue.h"
#include "engine/render/mesh_gen.h"

namespace furrow {

namespace {
const Mesh* UnitQuad() {
  static std::shared_ptr<Mesh> q = [] {
    auto m = MeshGen::Quad(1, 1, {0.5f, 0.5f});
    // Lit mostly from above, like foliage, whichever way a billboard turns.
    for (Vector3& n : m->normals) n = Vector3{0, 0.8f, -0.6f};
    m->MarkChanged();
    return m;
  }();
  // The static pointer keeps the mesh alive, so queue entries may hold the raw address.
  return q.get();
}
}  // namespace

std::shared_ptr<Material> SpriteRenderer::DefaultMaterial() {
  static std::shared_ptr<Material> m = [] {
    auto mat = std::make_shared<Material>();
    mat->name = "Sprite";
    mat->blend = BlendMode::Cutout;
    mat->alphaCutoff = 0.4f;
    mat->doubleSided = true;
    mat->smoothness = 0.0f;
    return mat;
  }();
  return m;
}

SpriteRenderer::SpriteRenderer() { materials.push_back(DefaultMaterial()); }

Vector2 SpriteRenderer::size() const {
  if (!sprite || !sprite->texture) return {1, 1};
  // A rect without a positive width or height falls back to the whole texture on that axis; 256
  // pixels at 100 per unit give 2.56.
  float w = sprite->rect.width > 0 ? sprite->rect.width : static_cast<float>(sprite->texture->width());
  float h = sprite->rect.height > 0 ? sprite->rect.height : static_cast<float>(sprite->texture->height());
  float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
  return {w / ppu, h / ppu};
}

Bounds SpriteRenderer::bounds() const {
  Bounds b;
  const Transform* t = transform();
  if (!t) return b;
  Vector2 s = size();
  Vector3 sc = t->lossyScale();
  // Half the diagonal, so the quad fits however it is turned: a 3 x 4 quad gives 2.5.
  float r = 0.5f * std::sqrt(s.x * s.x * sc.x * sc.x + s.y * s.y * sc.y * sc.y);
  Vector2 pivot = sprite ? sprite->pivot : Vector2{0.5f, 0.5f};
  // Centre of the quad relative to the pivot, in world units.
  Vector3 off{(0.5f - pivot.x) * s.x * sc.x, (0.5f - pivot.y) * s.y * sc.y, 0};
  b.center = t->position() + (billboard == SpriteBillboard::None ? t->rotation() * off : Vector3{0, off.y, 0});
  r += std::sqrt(off.x * off.x);  // billboards may swing the offset around
  b.extents = {r, r, r};
  return b;
}

void SpriteRenderer::Collect(DrawQueue& q, const Camera&) {
  const Transform* t = transform();
  if (!t || !sprite || !sprite->texture || materials.empty() || !materials[0]) return;
  Bounds wb = bounds();
  if (!q.Visible(wb)) return;
  // Being drawn into a shadow map alone does not count as visible.
  if (!q.shadowPass) m_visible = true;
  const Texture* tex = sprite->texture.get();
  Vector2 s = size();
  Vector2 pivot = sprite->pivot;
  Vector3 sc = t->lossyScale();
  Quaternion rot = t->rotation();
  if (billboard == SpriteBillboard::Full) {
    rot = q.billboardRotation;
  } else if (billboard == SpriteBillboard::Vertical) {
    rot = q.uprightBillboard;
  }
  // Unit quad centred on the origin: move it so the pivot sits at the object's origin.
  Matrix4x4 m = Matrix4x4::TRS(t->position(), rot, {sc.x * s.x, sc.y * s.y, sc.z}) *
                Matrix4x4::Translate({0.5f - pivot.x, 0.5f - pivot.y, 0});
  float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
  Vector4 uv{0, 0, 1, 1};
  if (sprite->rect.width > 0 && sprite->rect.height > 0 && tw > 0 && th > 0)
    uv = {sprite->rect.x / tw, sprite->rect.y / th, sprite->rect.width / tw, sprite->rect.height / th};
  // Starts at the far edge and steps backwards: x 0.25 with width 0.5 becomes x 0.75 with width
  // -0.5, covering the same texels mirrored.
  if (flipX) uv = {uv.x + uv.z, uv.y, -uv.z, uv.w};
  if (flipY) uv = {uv.x, uv.y + uv.w, uv.z, -uv.w};
  const Material* mat = materials[0].get();
  if (q.Add(UnitQuad(), 0, mat, tex, m, color, uv, castShadows, receiveShadows, nullptr))
    q.entries.back().depth = Vector3::Dot(wb.center - q.viewPosition, q.viewForward);
}

}  // namespace furrow
