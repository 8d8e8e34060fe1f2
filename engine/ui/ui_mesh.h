// Geometry an interface graphic produces: quads in local units around the element's pivot.
#pragma once

#include <vector>

#include "engine/core/math.h"

namespace furrow {

class Texture;

// Corners in order bottom-left, bottom-right, top-right, top-left. A triangle repeats its last corner.
struct UiQuad {
  Vector2 pos[4];
  Vector2 uv[4];
  Color color;
  const Texture* texture = nullptr;  // null: plain colour
  bool alphaTexture = false;         // the texture holds coverage in alpha (glyphs)
};

struct UiMesh {
  std::vector<UiQuad> quads;
  void Clear() { quads.clear(); }
  // An axis-aligned rectangle with the matching rectangle of texture coordinates.
  void AddRect(const Rect& r, const Rect& uv, const Color& c, const Texture* tex, bool alphaTex = false);
  void AddTriangle(Vector2 a, Vector2 b, Vector2 c, Vector2 uva, Vector2 uvb, Vector2 uvc, const Color& col,
                   const Texture* tex);
  // Total covered area (triangles count half a degenerate quad); for checks of fills.
  float Area() const;
};

}  // namespace furrow
