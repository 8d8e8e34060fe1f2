#include "engine/ui/ui_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/draw2d.h"
#include "engine/render/texture.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_walk.h"

namespace furrow {

namespace {
bool Outside(const UiDrawQuad& q, const Rect& clip) {
  float x0 = q.pos[0].x, x1 = x0, y0 = q.pos[0].y, y1 = y0;
  for (auto& p : q.pos) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return x1 <= clip.x || x0 >= clip.x + clip.width || y1 <= clip.y || y0 >= clip.y + clip.height;
}

// A quad showing a part of its texture that is one colour, or one smooth blend of colours,
// drawn at full size or larger, becomes a quad of those colours at its corners: reading the
// texture is most of what an interface pixel costs on a software rasteriser, and the big
// panels' middles are such blends.
bool PlainInstead(const UiDrawQuad& q, Color colours[4]) {
  if (!q.texture || q.alphaTexture) return false;
  const float w = static_cast<float>(q.texture->width()), h = static_cast<float>(q.texture->height());
  // At full size or larger only: a smaller picture reads from the smaller copies of the
  // texture, which blend in what lies around the region.
  for (int e : {1, 3}) {
    const Vector2 dp = q.pos[e] - q.pos[0];
    const Vector2 dt{(q.uv[e].x - q.uv[0].x) * w, (q.uv[e].y - q.uv[0].y) * h};
    if (dt.SqrMagnitude() > dp.SqrMagnitude() * 1.0001f) return false;
  }
  if (!q.texture->PlanarOver(q.uv, colours)) return false;
  for (int i = 0; i < 4; ++i) colours[i] = q.color * colours[i];
  return true;
}
}  // namespace

namespace UiRenderer {

void CollectCanvas(Canvas* canvas, std::vector<UiDrawQuad>& out) {
  UiMesh mesh;
  ui_detail::WalkCanvas(canvas, [&](GameObject* go, RectTransform*, const ui_detail::WalkState& st) {
    if (st.alpha <= 0.0f) return;
    if (st.clipped && (st.clip.width <= 0 || st.clip.height <= 0)) return;
    Matrix4x4 m;
    bool haveMatrix = false;
    float ppu = 1.0f;
    for (auto& comp : go->Components()) {
      auto* g = ComponentAs<Graphic>(comp.get());
      if (!g || !g->enabled()) continue;
      if (!haveMatrix) {
        m = go->transform()->localToWorldMatrix();
        Vector3 s = go->transform()->lossyScale();
        ppu = std::fabs(s.y) > 1e-6f ? std::fabs(s.y) : 1.0f;
        haveMatrix = true;
      }
      g->BuildMesh(mesh, ppu);
      Color tint = g->tint();
      for (const UiQuad& q : mesh.quads) {
        UiDrawQuad d;
        for (int i = 0; i < 4; ++i) {
          Vector3 p = m.MultiplyPoint3x4({q.pos[i].x, q.pos[i].y, 0});
          d.pos[i] = {p.x, p.y};
          d.uv[i] = q.uv[i];
        }
        d.color = q.color * tint;
        d.color.a *= st.alpha;
        if (d.color.a <= 0.0f) continue;
        d.texture = q.texture;
        d.alphaTexture = q.alphaTexture;
        if (st.clipped) {
          if (Outside(d, st.clip)) continue;
          d.clip = st.clip;
        }
        out.push_back(d);
      }
    }
  });
}

void Collect(std::vector<UiDrawQuad>& out) {
  std::vector<Canvas*> canvases = Canvas::SortedCanvases();
  for (Canvas* c : canvases)
    ui_detail::WalkCanvas(c, [](GameObject* go, RectTransform*, const ui_detail::WalkState&) {
      for (auto* s : go->GetComponents<Selectable>())
        if (s->isActiveAndEnabled()) s->RefreshVisual();
    });
  for (Canvas* c : canvases) c->UpdateLayout();
  for (Canvas* c : canvases) CollectCanvas(c, out);
}

void Emit(const std::vector<UiDrawQuad>& quads, DrawList2D& list) {
  for (const UiDrawQuad& q : quads) {
    Color corners[4];
    if (PlainInstead(q, corners)) list.AddQuad(q.pos, q.uv, corners, nullptr, false, q.clip);
    else list.AddQuad(q.pos, q.uv, q.color, q.texture, q.alphaTexture, q.clip);
  }
}

}  // namespace UiRenderer

}  // namespace furrow
