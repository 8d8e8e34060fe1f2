/*
 * Builds the quads of a graphic: BuildMesh lets PopulateMesh fill the mesh, then passes it through
 * each enabled MeshEffect. Effects work on the result of the one before, so an outline after a
 * shadow outlines the shadow too.
 */
#include "engine/ui/graphic.h"

#include "engine/ui/rect_transform.h"

namespace furrow {

RectTransform* Graphic::rectTransform() const { return gameObject()->GetComponent<RectTransform>(); }

Canvas* Graphic::canvas() const {
  RectTransform* rt = rectTransform();
  return rt ? rt->rootCanvas() : nullptr;
}

void Graphic::Awake() { RequireRectTransform(gameObject()); }

void Graphic::PopulateMesh(UiMesh& mesh, const Rect& rect, float) { mesh.AddRect(rect, {0, 0, 1, 1}, color, nullptr); }

void Graphic::BuildMesh(UiMesh& mesh, float pixelsPerUnit) {
  mesh.Clear();
  RectTransform* rt = rectTransform();
  // Without a RectTransform the mesh stays empty, and no effects run.
  if (!rt) return;
  PopulateMesh(mesh, rt->rect(), pixelsPerUnit);
  for (auto* fx : gameObject()->GetComponents<MeshEffect>())
    if (fx->enabled()) fx->ModifyMesh(mesh);
}

void Shadow::AddCopy(const UiMesh& source, UiMesh& out, Vector2 offset) const {
  for (const UiQuad& q : source.quads) {
    UiQuad c = q;
    for (auto& p : c.pos) p += offset;
    c.color = effectColor;
    // An effect alpha of 0.5 on a quad of alpha 0.4 gives 0.2, so the copy fades with its source.
    if (useGraphicAlpha) c.color.a *= q.color.a;
    out.quads.push_back(c);
  }
}

void Shadow::ModifyMesh(UiMesh& mesh) {
  UiMesh out;
  out.quads.reserve(mesh.quads.size() * 2);
  AddCopy(mesh, out, effectDistance);
  // The originals go after the copies, which puts them on top when quads are drawn in order.
  out.quads.insert(out.quads.end(), mesh.quads.begin(), mesh.quads.end());
  mesh.quads.swap(out.quads);
}

void Outline::ModifyMesh(UiMesh& mesh) {
  UiMesh out;
  // Four diagonal copies plus the original: 10 quads become 50.
  out.quads.reserve(mesh.quads.size() * 5);
  Vector2 d = effectDistance;
  AddCopy(mesh, out, {d.x, d.y});
  AddCopy(mesh, out, {d.x, -d.y});
  AddCopy(mesh, out, {-d.x, d.y});
  AddCopy(mesh, out, {-d.x, -d.y});
  out.quads.insert(out.quads.end(), mesh.quads.begin(), mesh.quads.end());
  mesh.quads.swap(out.quads);
}

}  // namespace furrow
