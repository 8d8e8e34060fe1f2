/*
 * There are two ways of colouring ground. vx_Painter2 casts a ray down in each physics step and
 * hands the hit to the vx_Surface below, which recolours the vertices near it; vx_PInput casts its
 * ray each frame and has a vx_Painter stamp pixels into its texture. The vertex way keeps its
 * colours in the surface and can save them. The texture way writes into the material's own
 * texture, so vx_Painter copies the pixels at the start and puts them back when it is disabled.
 */
#include "game/fieldwork/surface_painting.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/reflect/registry.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "game/persistence/data_handler.h"

namespace furrow {

// ---------------------------------------------------------------- vertex-coloured ground

void vx_Surface::ChangeWholeColor(Color col) {
  auto* filter = GetComponent<MeshFilter>();
  mesh = filter ? filter->mesh() : nullptr;
  if (!mesh) return;
  // Keeps a copy of the positions and makes one colour for each, so that both lists have the same
  // length. ColorModification indexes them together and relies on this.
  vertices = mesh->vertices;
  colors.assign(vertices.size(), col);
  mesh->SetColors(colors);
}

void vx_Surface::ColorModification(const Vector3& relativePoint, float sqrRadius, const Color& _MainColor) {
  // A stroke on ground that has not had its first whole repaint starts from bare ground.
  if (!mesh || colors.size() != vertices.size()) ChangeWholeColor(Color(0, 0, 0, 0));
  // The repaint above leaves mesh null when the object has no MeshFilter or no mesh, and then
  // there is nothing to colour.
  if (!mesh) return;
  // Vertices are in the surface's local space, so the point is brought there first. The radius is
  // not converted: on a surface scaled by 2, a radius of 0.1 covers 0.2 in the world.
  Vector3 local = transform()->InverseTransformPoint(relativePoint);
  for (size_t i = 0; i < vertices.size(); ++i)
    if ((vertices[i] - local).SqrMagnitude() < sqrRadius) colors[i] = _MainColor;
  mesh->SetColors(colors);
}

// The key goes into the shared dataName before Save, which stores the colours under it.
void vx_Surface::SaveData() {
  DataHandler::dataName = Tile_ID;
  DataHandler::Save(colors);
}

// ---------------------------------------------------------------- vertex painter

Color vx_Painter2::ColorOf(ColorSelection c) {
  switch (c) {
    case ColorSelection::Base: return {0, 0, 0, 0};
    case ColorSelection::Red: return {1, 0, 0, 0};
    case ColorSelection::Green: return {0, 1, 0, 0};
    case ColorSelection::Blue: return {0, 0, 1, 0};
    case ColorSelection::Alpha: return {0, 0, 0, 1};
  }
  // Reached for a number outside the enum, which then paints like Base.
  return {0, 0, 0, 0};
}

void vx_Painter2::Start() {
  _MainColor = ColorOf(color);
  // Squared once so that the vertex test needs no square root: a radius of 0.1 gives 0.01, and a
  // vertex 0.08 away, 0.0064 squared, is painted. A later change of Radius or color has no effect
  // until Start runs again.
  sqrRadius = Radius * Radius;
}

void vx_Painter2::FixedUpdate() {
  RaycastHit hit;
  // Looks 2 units down and takes the hit the ray reports; if that object has no vx_Surface,
  // nothing is painted in this step.
  if (!Physics::Raycast(transform()->position(), Vector3::down(), hit, 2.0f)) return;
  Collider* col = hit.collider.Get();
  if (!col) return;
  if (auto* surface = col->gameObject()->GetComponent<vx_Surface>()) surface->ColorModification(hit.point, sqrRadius, _MainColor);
}

// ---------------------------------------------------------------- texture painter

void vx_Painter::Start() {
  auto* r = GetComponent<MeshRenderer>();
  Material* m = r ? r->material() : nullptr;
  texture = m ? m->mainTexture : nullptr;
  auto* tex = dynamic_cast<Texture2D*>(texture.get());
  if (!tex) return;
  // A separate texture is needed, since holding another pointer to the same one would change along
  // with the painting. A texture that is not a Texture2D gets no backup, and OnDisable then
  // restores nothing.
  auto copy = std::make_shared<Texture2D>(tex->width(), tex->height());
  copy->SetPixels(tex->GetPixels());
  copy->Apply();
  backupTexure = copy;
}

void vx_Painter::OnDisable() {
  auto* tex = dynamic_cast<Texture2D*>(texture.get());
  auto* backup = dynamic_cast<Texture2D*>(backupTexure.get());
  // The pixels can go back only into a texture of the same size, because the list has one entry
  // for each pixel.
  if (!tex || !backup || backup->width() != tex->width() || backup->height() != tex->height()) return;
  tex->SetPixels(backup->GetPixels());
  tex->Apply();
}

void vx_Painter::ChangePixelColor(Vector2 pixelUV, int w, const std::vector<Color>& col) {
  auto* tex = dynamic_cast<Texture2D*>(texture.get());
  if (!tex || w <= 0) return;
  // Turns texture coordinates of 0 to 1 into pixels: 0.5 on a texture 512 wide is pixel 256. The
  // four blocks below meet at that pixel, so with w at 4 the stamp covers 252 to 259, eight pixels
  // across.
  int x = static_cast<int>(pixelUV.x * static_cast<float>(tex->width()));
  int y = static_cast<int>(pixelUV.y * static_cast<float>(tex->height()));
  // Blocks that reach past the edge are cut at the edge.
  const int corners[4][2] = {{x, y}, {x, y - w}, {x - w, y}, {x - w, y - w}};
  size_t k = 0;
  for (const auto& c : corners)
    for (int dy = 0; dy < w; ++dy)
      for (int dx = 0; dx < w; ++dx) {
        int px = c[0] + dx, py = c[1] + dy;
        // k moves on for pixels beyond the edge too, so a stamp cut at the border keeps its
        // pattern in place. The colours start over when the list runs out, and an empty list
        // paints white.
        const Color& v = col.empty() ? Color::white() : col[k++ % col.size()];
        if (px >= 0 && py >= 0 && px < tex->width() && py < tex->height()) tex->SetPixel(px, py, v);
      }
  // One Apply for the whole stamp, as sending the texture after each pixel would be costly.
  tex->Apply();
}

void vx_PInput::Start() {
  vx_Painter* p = painter.Get();
  Texture* tex = p ? p->texture.get() : nullptr;
  // One entry for each pixel of the painter's texture, all in the same colour. The size comes from
  // the texture that vx_Painter::Start sets; without one the list is empty.
  col.assign(tex ? static_cast<size_t>(tex->width()) * static_cast<size_t>(tex->height()) : 0, color);
}

void vx_PInput::Update() {
  vx_Painter* p = painter.Get();
  if (!p) return;
  RaycastHit hit;
  if (!Physics::Raycast(transform()->position(), Vector3::down(), hit, 2.0f)) return;
  Collider* c = hit.collider.Get();
  // The coordinates of the hit belong to the object that was hit, so they are used only if that
  // object is the painter's own.
  if (c && c->gameObject() == p->gameObject()) p->ChangePixelColor(hit.textureCoord, width, col);
}

void RegisterPaintingTypes() {
  Reflect::Enum<vx_Painter2::ColorSelection>("vx_Painter2.ColorSelection",
                                             {{"Base", 0}, {"Red", 1}, {"Green", 2}, {"Blue", 3}, {"Alpha", 4}});
  Reflect::Component<vx_Surface>("vx_Surface", [](auto& f) { f.Field("Tile_ID", &vx_Surface::Tile_ID); });
  Reflect::Component<vx_Painter2>("vx_Painter2", [](auto& f) {
    f.Field("color", &vx_Painter2::color);
    f.Field("Radius", &vx_Painter2::Radius);
  });
  Reflect::Component<vx_Painter>("vx_Painter", [](auto&) {});
  Reflect::Component<vx_PInput>("vx_PInput", [](auto& f) {
    f.Field("painter", &vx_PInput::painter);
    f.Field("width", &vx_PInput::width);
    f.Field("color", &vx_PInput::color);
  });
}

}  // namespace furrow
