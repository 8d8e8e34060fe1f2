/*
 * Turns an image's settings into textured quads and triangles for the UI mesh. PopulateMesh
 * supplies the pivot and hands over to GenerateGeometry, which finds the sprite's texture
 * coordinates, may shrink the rectangle to the sprite's proportions, and then picks the plain,
 * nine-sliced or filled builder. The builders are const and change only the mesh they are given.
 * The sprite's pixel size also serves as the preferred layout size, which SetNativeSize reuses.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui/rect_transform.h"

namespace furrow {

namespace {
Vector2 Lerp2(Rect r, float u, float v) { return {r.x + r.width * u, r.y + r.height * v}; }
}  // namespace

// Pixels become fractions of the texture: a sprite 32 wide at x 64 in a texture 256 wide gives x
// 0.25 and width 0.125. A missing or empty texture or sprite rectangle gives the full 0..1 range,
// which also keeps the divisions away from zero.
Rect Image::SpriteUv() const {
  if (!sprite || !sprite->texture || sprite->texture->width() <= 0 || sprite->texture->height() <= 0) return {0, 0, 1, 1};
  const Rect& r = sprite->rect;
  if (r.width <= 0 || r.height <= 0) return {0, 0, 1, 1};
  float w = static_cast<float>(sprite->texture->width());
  float h = static_cast<float>(sprite->texture->height());
  return {r.x / w, r.y / h, r.width / w, r.height / h};
}

void Image::PopulateMesh(UiMesh& mesh, const Rect& rect, float) {
  RectTransform* rt = rectTransform();
  GenerateGeometry(mesh, rect, rt ? rt->pivot : Vector2{0.5f, 0.5f});
}

void Image::GenerateGeometry(UiMesh& mesh, Rect r, Vector2 pivot) const {
  Rect uv = SpriteUv();
  // Only one side shrinks, and the pivot decides how the spare room is split. A square sprite in a
  // 200 by 100 rectangle becomes 100 wide, and with pivot.x at 0.5 its x moves by 50.
  if (preserveAspect && sprite && type != ImageType::Sliced) {
    Vector2 s = sprite->rect.width > 0 ? Vector2{sprite->rect.width, sprite->rect.height}
                : sprite->texture        ? Vector2{static_cast<float>(sprite->texture->width()),
                                                   static_cast<float>(sprite->texture->height())}
                                         : Vector2{0, 0};
    if (s.x > 0 && s.y > 0 && r.width > 0 && r.height > 0) {
      float spriteRatio = s.x / s.y;
      float rectRatio = r.width / r.height;
      if (spriteRatio > rectRatio) {
        float h = r.width / spriteRatio;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
      } else {
        float w = r.height * spriteRatio;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
      }
    }
  }
  switch (type) {
    case ImageType::Sliced: Sliced(mesh, r, uv); break;
    case ImageType::Filled: Filled(mesh, r, uv); break;
    default: Simple(mesh, r, uv); break;
  }
}

void Image::Simple(UiMesh& mesh, Rect r, Rect uv) const {
  mesh.AddRect(r, uv, color, sprite ? sprite->texture.get() : nullptr);
}

void Image::Sliced(UiMesh& mesh, Rect r, Rect uv) const {
  if (!sprite || !sprite->texture) {
    Simple(mesh, r, uv);
    return;
  }
  Vector4 b = sprite->border;  // left, bottom, right, top in pixels
  // With no border there is nothing to keep unstretched, so one quad does the work of nine.
  if (b.x <= 0 && b.y <= 0 && b.z <= 0 && b.w <= 0) {
    Simple(mesh, r, uv);
    return;
  }
  float tw = static_cast<float>(sprite->texture->width());
  float th = static_cast<float>(sprite->texture->height());
  // Borders shrink together when the rectangle is smaller than both of them.
  float l = b.x, rt = b.z, bo = b.y, tp = b.w;
  // Borders of 30 and 30 in a width of 30 give k = 0.5: each side is drawn 15 wide and the middle
  // column vanishes.
  if (l + rt > r.width && l + rt > 0) {
    float k = r.width / (l + rt);
    l *= k;
    rt *= k;
  }
  if (bo + tp > r.height && bo + tp > 0) {
    float k = r.height / (bo + tp);
    bo *= k;
    tp *= k;
  }
  float xs[4] = {r.x, r.x + l, r.x + r.width - rt, r.x + r.width};
  float ys[4] = {r.y, r.y + bo, r.y + r.height - tp, r.y + r.height};
  // The texture cuts use the full borders, not the shrunken ones, so a squeezed corner shows its
  // whole picture smaller instead of losing part of it.
  float us[4] = {uv.x, uv.x + b.x / tw, uv.x + uv.width - b.z / tw, uv.x + uv.width};
  float vs[4] = {uv.y, uv.y + b.y / th, uv.y + uv.height - b.w / th, uv.y + uv.height};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      if (x == 1 && y == 1 && !fillCenter) continue;
      // A zero border, or a middle squeezed away, leaves a cell without area; it is skipped.
      if (xs[x + 1] - xs[x] <= 0 || ys[y + 1] - ys[y] <= 0) continue;
      mesh.AddRect({xs[x], ys[y], xs[x + 1] - xs[x], ys[y + 1] - ys[y]}, {us[x], vs[y], us[x + 1] - us[x], vs[y + 1] - vs[y]},
                   color, sprite->texture.get());
    }
}

void Image::Filled(UiMesh& mesh, Rect r, Rect uv) const {
  // NaN and infinity count as empty, so they never reach the angle arithmetic below.
  float amount = std::isfinite(fillAmount) ? Mathf::Clamp01(fillAmount) : 0.0f;
  if (amount <= 0) return;
  const Texture* tex = sprite ? sprite->texture.get() : nullptr;
  if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
    bool horizontal = fillMethod == FillMethod::Horizontal;
    bool fromFar = fillOrigin == 1;  // right or top
    Rect g = r, t = uv;
    // Rectangle and texture range are cut by the same share, so the picture is cropped, not
    // squeezed: an amount of 0.25 shows a quarter of it at its usual scale.
    if (horizontal) {
      g.width = r.width * amount;
      t.width = uv.width * amount;
      if (fromFar) {
        g.x = r.x + r.width - g.width;
        t.x = uv.x + uv.width - t.width;
      }
    } else {
      g.height = r.height * amount;
      t.height = uv.height * amount;
      if (fromFar) {
        g.y = r.y + r.height - g.height;
        t.y = uv.y + uv.height - t.height;
      }
    }
    mesh.AddRect(g, t, color, tex);
    return;
  }
  if (amount >= 1.0f) {
    mesh.AddRect(r, uv, color, tex);
    return;
  }
  // Radial: a fan from the centre sweeping from the origin's edge, measured in the unit square
  // of the rectangle (so an eighth of a turn reaches a corner whatever the aspect).
  static const float kStart[4] = {-90.0f, 0.0f, 90.0f, 180.0f};  // bottom, right, top, left
  // The double remainder brings negative origins into 0..3 as well, so -1 becomes 3 and the table
  // index stays in range.
  int origin = ((fillOrigin % 4) + 4) % 4;
  float start = kStart[origin];
  float dir = fillClockwise ? -1.0f : 1.0f;
  float sweep = amount * 360.0f;
  std::vector<float> angles{start};
  // Corner angles (45 + 90k) passed on the way, in sweep order.
  for (float a = 0; a < sweep;) {
    float cur = start + dir * a;
    float next;
    // rel is how far the current angle lies past the last corner, 0 up to 90. From the bottom
    // (-90) going clockwise it is 45, so the next corner is 45 degrees on, at -135.
    float rel = std::fmod(cur - 45.0f, 90.0f);
    if (rel < 0) rel += 90.0f;
    float toCorner = dir < 0 ? rel : 90.0f - rel;
    // Standing on a corner, the distance would be about zero and the loop would not advance; the
    // next corner is a quarter turn away.
    if (toCorner < 1e-4f) toCorner = 90.0f;
    next = a + toCorner;
    if (next >= sweep) break;
    angles.push_back(start + dir * next);
    a = next;
  }
  // The fan ends exactly at the sweep. A clockwise quarter from the bottom has the angles -90,
  // -135 and -180, which make two triangles covering the lower left quarter.
  angles.push_back(start + dir * sweep);
  // Dividing by the larger component pushes the direction out to the edge of the square: 45
  // degrees gives (1, 1), and 0 degrees gives (1, 0.5).
  auto boundary = [](float deg) {
    float rad = deg * Mathf::Deg2Rad;
    float dx = std::cos(rad), dy = std::sin(rad);
    float m = std::max(std::fabs(dx), std::fabs(dy));
    return Vector2{(dx / m + 1.0f) * 0.5f, (dy / m + 1.0f) * 0.5f};
  };
  Vector2 c01{0.5f, 0.5f};
  for (size_t i = 0; i + 1 < angles.size(); ++i) {
    Vector2 a = boundary(angles[i]), b = boundary(angles[i + 1]);
    mesh.AddTriangle(Lerp2(r, c01.x, c01.y), Lerp2(r, a.x, a.y), Lerp2(r, b.x, b.y), Lerp2(uv, c01.x, c01.y),
                     Lerp2(uv, a.x, a.y), Lerp2(uv, b.x, b.y), color, tex);
  }
}

// Raises the preferred size only; min and flexible stay as they came in. An image without a sprite
// asks for nothing.
void Image::CalculateLayoutSizes(int axis, LayoutSizes& io) {
  if (!sprite) return;
  float s = 0;
  if (sprite->rect.width > 0) s = axis == 0 ? sprite->rect.width : sprite->rect.height;
  else if (sprite->texture) s = static_cast<float>(axis == 0 ? sprite->texture->width() : sprite->texture->height());
  io.preferred = std::max(io.preferred, s);
}

void Image::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!rt || !sprite) return;
  LayoutSizes w, h;
  CalculateLayoutSizes(0, w);
  CalculateLayoutSizes(1, h);
  // The anchors are brought together first, so that sizeDelta is the size itself and not a
  // difference from the parent's stretch.
  rt->anchorMax = rt->anchorMin;
  rt->sizeDelta = {w.preferred, h.preferred};
}

}  // namespace furrow
