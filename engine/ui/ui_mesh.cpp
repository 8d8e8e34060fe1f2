/*
 * Builds the quads of a graphic's mesh and measures their area.
 */
#include "engine/ui/ui_mesh.h"

#include <cmath>

namespace furrow {

void UiMesh::AddRect(const Rect& r, const Rect& uv, const Color& c, const Texture* tex, bool alphaTex) {
  UiQuad q;
  q.pos[0] = {r.x, r.y};
  q.pos[1] = {r.x + r.width, r.y};
  q.pos[2] = {r.x + r.width, r.y + r.height};
  q.pos[3] = {r.x, r.y + r.height};
  q.uv[0] = {uv.x, uv.y};
  q.uv[1] = {uv.x + uv.width, uv.y};
  q.uv[2] = {uv.x + uv.width, uv.y + uv.height};
  q.uv[3] = {uv.x, uv.y + uv.height};
  q.color = c;
  q.texture = tex;
  q.alphaTexture = alphaTex;
  quads.push_back(q);
}

void UiMesh::AddTriangle(Vector2 a, Vector2 b, Vector2 c, Vector2 uva, Vector2 uvb, Vector2 uvc, const Color& col,
                         const Texture* tex) {
  UiQuad q;
  q.pos[0] = a;
  q.pos[1] = b;
  q.pos[2] = c;
  // Doubling the last corner gives the fourth edge zero length, so it adds nothing to Area's sum.
  q.pos[3] = c;
  q.uv[0] = uva;
  q.uv[1] = uvb;
  q.uv[2] = uvc;
  q.uv[3] = uvc;
  q.color = col;
  q.texture = tex;
  quads.push_back(q);
}

float UiMesh::Area() const {
  float total = 0;
  for (const UiQuad& q : quads) {
    float a = 0;
    for (int i = 0; i < 4; ++i) {
      const Vector2& p = q.pos[i];
      const Vector2& n = q.pos[(i + 1) % 4];
      // Shoelace sum: a 2 by 3 rectangle at the origin adds 0 + 6 + 6 + 0 = 12, halved to 6. The
      // absolute value keeps quads of opposite winding from cancelling.
      a += p.x * n.y - n.x * p.y;
    }
    total += std::fabs(a) * 0.5f;
  }
  return total;
}

}  // namespace furrow
