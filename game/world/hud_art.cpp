/*
 * Draws the interface's shapes pixel by pixel into square textures and registers them as named
 * sprites. The panel and wheel turn signed distances in pixels into alpha, while the arrow counts
 * sample hits in a shape scaled to its size. Register runs the drawing functions at their default
 * sizes, except for the dot, which is a panel rounded until it becomes a circle.
 */
#include "game/world/hud_art.h"

#include <cmath>

#include "engine/render/render_assets.h"

namespace furrow::HudArt {

namespace {
// Coverage of a pixel by a shape given as a signed distance (negative inside), anti-aliased
// over one pixel.
float Cover(float distance) { return Mathf::Clamp01(0.5f - distance); }

// Signed distance to a rounded rectangle centred on the origin.
float RoundedBox(float x, float y, float halfW, float halfH, float r) {
  // Measures from an inner box shrunk by r, then takes r off again. With half sizes 31 and r 20,
  // the point (31, 0) gives 20 - 20 = 0, on the edge, while the corner (31, 31) gives about 28.3 -
  // 20 = 8.3, outside.
  float qx = std::fabs(x) - (halfW - r), qy = std::fabs(y) - (halfH - r);
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}
}  // namespace

std::shared_ptr<Texture2D> RoundedPanel(int size, float radius) {
  auto t = std::make_shared<Texture2D>(size, size, Color::clear());
  float h = size * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Sampled at pixel centres. The shape is inset by one pixel so its soft edge ends inside the
      // texture: at size 64 the outermost column lies at distance 0.5 or more, so its alpha is 0.
      float d = RoundedBox(x + 0.5f - h, y + 0.5f - h, h - 1, h - 1, radius);
      // A faint top light makes flat panels read as buttons.
      float shade = 0.9f + 0.1f * (static_cast<float>(y) / size);
      t->SetPixel(x, y, {shade, shade, shade, Cover(d)});
    }
  t->wrapMode = WrapMode::Clamp;
  t->Apply();
  return t;
}

std::shared_ptr<Texture2D> SteeringWheel(int size) {
  auto t = std::make_shared<Texture2D>(size, size, Color::clear());
  float c = size * 0.5f;
  float outer = c - 2, rim = size * 0.085f, hub = size * 0.16f, spoke = size * 0.05f;
  Color rimColor{0.16f, 0.16f, 0.18f, 1}, grip{0.3f, 0.3f, 0.33f, 1}, hubColor{0.85f, 0.2f, 0.12f, 1};
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float dx = x + 0.5f - c, dy = y + 0.5f - c;
      float r = std::sqrt(dx * dx + dy * dy);
      // The ring is a band of half-width rim around radius outer - rim. At size 256 it runs from
      // about 82.5 to 126.
      float ringDist = std::fabs(r - (outer - rim)) - rim;
      float a = Cover(ringDist);
      Color col = Color::Lerp(rimColor, grip, Mathf::Clamp01((r - (outer - 2 * rim)) / (2 * rim)));
      // Three spokes: up is the wheel's top marker, two sloping down.
      float best = 1e9f;
      for (float ang : {90.0f, 210.0f, 330.0f}) {
        float rad = ang * Mathf::Deg2Rad;
        float ux = std::cos(rad), uy = std::sin(rad);
        float along = dx * ux + dy * uy;
        float across = std::fabs(-dx * uy + dy * ux);
        // The lower bound keeps a spoke from also running out the opposite side of the hub; the
        // upper one ends it under the middle of the ring.
        if (along > 0 && along < outer - rim) best = std::min(best, across - spoke);
      }
      float sa = Cover(best);
      // The stronger coverage wins, so spokes do not repaint the solid ring with its grip shading.
      if (sa > a) {
        a = sa;
        col = rimColor;
      }
      float ha = Cover(r - hub);
      if (ha > 0) {
        col = Color::Lerp(col, hubColor, ha);
        a = std::max(a, ha);
      }
      // The top marker on the rim shows which way the wheel points.
      if (dy > outer - 2 * rim && std::fabs(dx) < rim * 0.8f && a > 0) col = Color::Lerp(col, {1, 0.8f, 0.2f, 1}, a);
      t->SetPixel(x, y, {col.r, col.g, col.b, a});
    }
  t->wrapMode = WrapMode::Clamp;
  t->Apply();
  return t;
}

std::shared_ptr<Texture2D> ArrowIcon(int size) {
  auto t = std::make_shared<Texture2D>(size, size, Color::clear());
  float s = static_cast<float>(size);
  // Head: a triangle over the top half; stem: a bar below it. Each pixel is 4x4 samples.
  auto inside = [s](float x, float y) {
    float u = x / s, v = y / s;
    if (v >= 0.46f && v <= 0.92f) {
      // Half-width shrinks linearly from 0.4 at the base to 0 at the tip; at v = 0.69 it is 0.2.
      float half = 0.4f * (0.92f - v) / 0.46f;
      if (std::fabs(u - 0.5f) <= half) return true;
    }
    // The stem reaches 0.47, just past the head's base at 0.46, so no gap opens between them.
    return v >= 0.1f && v < 0.47f && std::fabs(u - 0.5f) <= 0.14f;
  };
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4) ? 1 : 0;
      t->SetPixel(x, y, {1, 1, 1, hits / 16.0f});
    }
  t->wrapMode = WrapMode::Clamp;
  t->Apply();
  return t;
}

void Register() {
  auto panel = RoundedPanel();
  RenderAssets::AddTexture("RoundedPanel", panel);
  auto ps = std::make_shared<Sprite>();
  ps->texture = panel;
  // The sprite rects here repeat the default texture sizes in the header, so change both together.
  ps->rect = {0, 0, 64, 64};
  // Corners curve within the outer 21 pixels (1 inset + 20 radius), so a border of 22 keeps them
  // out of the stretched middle.
  ps->border = {22, 22, 22, 22};
  ps->name = "RoundedPanel";
  RenderAssets::AddSprite("RoundedPanel", ps);

  auto wheel = SteeringWheel();
  RenderAssets::AddTexture("SteeringWheel", wheel);
  auto ws = std::make_shared<Sprite>();
  ws->texture = wheel;
  ws->rect = {0, 0, 256, 256};
  ws->name = "SteeringWheel";
  RenderAssets::AddSprite("SteeringWheel", ws);

  auto arrow = ArrowIcon();
  auto as = std::make_shared<Sprite>();
  as->texture = arrow;
  as->rect = {0, 0, 128, 128};
  as->name = "ArrowIcon";
  RenderAssets::AddSprite("ArrowIcon", as);

  // Radius 63 equals the half size 64 - 1, leaving no straight sides.
  auto dot = RoundedPanel(128, 63);
  auto ds = std::make_shared<Sprite>();
  ds->texture = dot;
  ds->rect = {0, 0, 128, 128};
  ds->name = "Dot";
  RenderAssets::AddSprite("Dot", ds);
}

}  // namespace furrow::HudArt
