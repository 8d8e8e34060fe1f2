#include "game/flow/menu_art.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/render/render_assets.h"
#include "engine/render/texture.h"

namespace furrow::MenuArt {

namespace {
float Cover(float d) { return Mathf::Clamp01(0.5f - d); }

float Box(float x, float y, float hw, float hh, float r) {
  float qx = std::fabs(x) - (hw - r), qy = std::fabs(y) - (hh - r);
  return std::sqrt(std::max(qx, 0.0f) * std::max(qx, 0.0f) + std::max(qy, 0.0f) * std::max(qy, 0.0f)) +
         std::min(std::max(qx, qy), 0.0f) - r;
}

float Circle(float x, float y, float r) { return std::sqrt(x * x + y * y) - r; }

// Signed distance to a convex polygon (points in either turning order), negative inside.
float Polygon(float x, float y, std::vector<Vector2> p) {
  float area = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    Vector2 a = p[i], b = p[(i + 1) % p.size()];
    area += a.x * b.y - b.x * a.y;
  }
  if (area < 0) std::reverse(p.begin(), p.end());
  float inside = -1e9f;
  float outside = 1e9f;
  bool in = true;
  for (size_t i = 0; i < p.size(); ++i) {
    Vector2 a = p[i], b = p[(i + 1) % p.size()];
    float ex = b.x - a.x, ey = b.y - a.y, len = std::sqrt(ex * ex + ey * ey);
    float side = ((x - a.x) * ey - (y - a.y) * ex) / len;  // > 0: outside of this edge
    inside = std::max(inside, side);
    if (side > 0) in = false;
    float t = Mathf::Clamp01(((x - a.x) * ex + (y - a.y) * ey) / (len * len));
    float dx = x - (a.x + ex * t), dy = y - (a.y + ey * t);
    outside = std::min(outside, std::sqrt(dx * dx + dy * dy));
  }
  return in ? inside : outside;
}

// A `size` square to paint, where `shade(x, y)` gives colour and coverage for centred pixel
// coordinates (y up). Painted when the icon is first asked for, not at start-up.
struct Painting {
  int size;
  std::function<Color(float, float)> shade;
  std::shared_ptr<Texture2D> Paint() const {
    auto t = std::make_shared<Texture2D>(size, size, Color::clear());
    float h = size * 0.5f;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) t->SetPixel(x, y, shade(x + 0.5f - h, y + 0.5f - h));
    t->wrapMode = WrapMode::Clamp;
    t->Apply();
    return t;
  }
};
Painting Draw(int size, std::function<Color(float, float)> shade) { return {size, std::move(shade)}; }

Color With(Color c, float a) {
  c.a *= a;
  return c;
}

// The icon as a texture "Menu<name>" and a sprite "<name>" (with a nine-slice `border`).
void Add(const std::string& name, Painting painting, Vector2 pivot = {0.5f, 0.5f}, Vector4 border = {}) {
  RenderAssets::AddLazy({name, "Menu" + name}, [name, painting, pivot, border] {
    std::shared_ptr<Texture2D> t = painting.Paint();
    RenderAssets::AddTexture("Menu" + name, t);
    auto s = std::make_shared<Sprite>();
    s->texture = t;
    s->rect = {0, 0, static_cast<float>(t->width()), static_cast<float>(t->height())};
    s->pivot = pivot;
    s->border = border;
    s->name = name;
    RenderAssets::AddSprite(name, s);
  });
}

const Color gold{1.0f, 0.8f, 0.15f, 1}, white{1, 1, 1, 1};

// A padlock of about 60 x 90 pixels centred on the origin.
Color Padlock(float x, float y) {
  float body = Box(x, y + 14, 30, 24, 6);
  float ring = std::fabs(Circle(x, y - 14, 20)) - 6;
  if (y < -14) ring = 1e9f;
  float keyhole = Circle(x, y + 10, 6);
  float a = std::max(Cover(body), Cover(ring));
  Color c = Cover(body) > 0 ? Color{0.95f, 0.78f, 0.2f, 1} : Color{0.75f, 0.75f, 0.78f, 1};
  if (Cover(keyhole) > 0 && Cover(body) > 0) c = Color::Lerp(c, {0.3f, 0.2f, 0.05f, 1}, Cover(keyhole));
  return With(c, a);
}

std::vector<Vector2> Star(float outer, float inner, float turn) {
  std::vector<Vector2> p;
  for (int i = 0; i < 10; ++i) {
    float a = (90.0f + turn + 36.0f * i) * Mathf::Deg2Rad;
    float r = i % 2 ? inner : outer;
    p.push_back({std::cos(a) * r, std::sin(a) * r});
  }
  return p;
}
}  // namespace

void Register() {
  if (RenderAssets::Known("Padlock")) return;
  Add("Padlock", Draw(96, Padlock));
  // A locked level: a grey tile with the padlock on it.
  Add("LockedTile", Draw(128, [](float x, float y) {
        Color lock = Padlock(x * 1.3f, y * 1.3f);
        float shade = 0.38f + 0.06f * ((y + 64) / 128);
        Color tile{shade, shade, shade + 0.02f, Cover(Box(x, y, 63, 63, 22))};
        return Color::Lerp(tile, {lock.r, lock.g, lock.b, tile.a}, lock.a);
      }));
  // A five-pointed star: two overlapping halves of it are convex, so draw it as the union of
  // five kite-shaped points and a centre pentagon.
  Add("Star", Draw(96, [](float x, float y) {
        auto pts = Star(44, 18, 0);
        float d = 1e9f;
        for (int i = 0; i < 5; ++i) {
          std::vector<Vector2> kite = {{0, 0}, pts[(2 * i + 9) % 10], pts[2 * i], pts[2 * i + 1]};
          d = std::min(d, Polygon(x, y, kite));
        }
        return With(gold, Cover(d));
      }));
  Add("Coin", Draw(96, [](float x, float y) {
        float d = Circle(x, y, 44);
        float rim = std::fabs(Circle(x, y, 36)) - 3;
        Color c = Cover(rim) > 0 ? Color{0.85f, 0.6f, 0.05f, 1} : gold;
        return With(c, Cover(d));
      }));
  Add("Bolt", Draw(96, [](float x, float y) {
        float d = std::min(Polygon(x, y, {{-4, 46}, {24, 46}, {6, 0}, {-22, 0}}),
                           Polygon(x, y, {{-10, 8}, {24, 8}, {-14, -46}}));
        return With(Color{1.0f, 0.85f, 0.2f, 1}, Cover(d));
      }));
  Add("Gem", Draw(96, [](float x, float y) {
        float d = Polygon(x, y, {{0, -44}, {40, 10}, {24, 36}, {-24, 36}, {-40, 10}});
        Color c = y > 10 ? Color{0.55f, 0.85f, 1.0f, 1} : Color{0.2f, 0.6f, 0.95f, 1};
        return With(c, Cover(d));
      }));
  Add("Heart", Draw(96, [](float x, float y) {
        float d = std::min({Circle(x - 18, y - 12, 22), Circle(x + 18, y - 12, 22),
                            Polygon(x, y, {{0, -42}, {36, 0}, {0, 20}, {-36, 0}})});
        return With(Color{0.9f, 0.2f, 0.25f, 1}, Cover(d));
      }));
  // One eighth of the wheel: a wedge from the centre (the sprite's bottom middle) upward,
  // 45 degrees wide; a piece turned by 45 * i covers its own eighth.
  Add("WheelWedge", Draw(256, [](float x, float y) {
        float px = x, py = y + 128;  // centre of the wheel at the bottom middle
        float r = std::sqrt(px * px + py * py);
        float ang = std::atan2(px, py) * Mathf::Rad2Deg;  // 0 straight up
        float edge = (std::fabs(ang) - 22.5f) * Mathf::Deg2Rad * r;
        float d = std::max(edge, r - 252);
        float border = std::max(std::fabs(edge) - 1.5f, r - 252);
        Color c = Cover(border) > 0 ? Color{0.2f, 0.14f, 0.08f, 1} : white;
        return With(c, Cover(std::max(d, -r)));
      }), {0.5f, 0.0f});
  // Switch faces (on: green, knob right; off: grey, knob left) and the store's button faces.
  for (bool on : {true, false})
    Add(on ? "ToggleOn" : "ToggleOff", Draw(128, [on](float x, float y) {
          float track = Box(x, y, 60, 30, 30);
          float knob = Circle(x - (on ? 30.0f : -30.0f), y, 24);
          Color c = Cover(knob) > 0 ? Color{1, 1, 1, 1} : (on ? Color{0.3f, 0.69f, 0.31f, 1} : Color{0.45f, 0.45f, 0.47f, 1});
          return With(c, Cover(track));
        }));
  for (auto [name, colour] : {std::pair<const char*, Color>{"FaceBuy", {0.95f, 0.61f, 0.07f, 1}},
                              std::pair<const char*, Color>{"FaceNext", {0.3f, 0.69f, 0.31f, 1}}}) {
    Color c = colour;
    Add(name, Draw(64, [c](float x, float y) {
          float shade = 0.9f + 0.1f * ((y + 32) / 64);
          return Color{c.r * shade, c.g * shade, c.b * shade, Cover(Box(x, y, 31, 31, 20))};
        }), {0.5f, 0.5f}, {22, 22, 22, 22});
  }
  Add("Pointer", Draw(96, [](float x, float y) {
        float d = Polygon(x, y, {{0, -44}, {30, 30}, {-30, 30}});
        float o = Polygon(x, y, {{0, -34}, {20, 22}, {-20, 22}});
        Color c = Cover(o) > 0 ? Color{0.9f, 0.2f, 0.15f, 1} : Color{1, 1, 1, 1};
        return With(c, Cover(d));
      }));
}

}  // namespace furrow::MenuArt
