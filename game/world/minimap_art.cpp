#include "game/world/minimap_art.h"

#include <cmath>
#include <functional>

#include "engine/render/render_assets.h"

namespace furrow::MiniMapArt {

namespace {

// A picture as a test of a point (u, v in 0..1, v up) against its shapes.
using Shape = std::function<bool(float u, float v)>;

bool Box(float u, float v, float u0, float v0, float u1, float v1) { return u >= u0 && u <= u1 && v >= v0 && v <= v1; }
bool Disc(float u, float v, float cu, float cv, float r) { return (u - cu) * (u - cu) + (v - cv) * (v - cv) <= r * r; }

struct Kind {
  const char* name;
  Color fill;
  Shape picture;
};

const Kind kKinds[] = {
    // A harrow: a bar with its tines and the hitch above it.
    {"Implement", {0.93f, 0.5f, 0.12f, 1},
     [](float u, float v) {
       if (Box(u, v, 0.24f, 0.56f, 0.76f, 0.64f) || Box(u, v, 0.46f, 0.64f, 0.54f, 0.78f)) return true;
       for (float t : {0.27f, 0.42f, 0.58f, 0.73f})
         if (Box(u, v, t - 0.035f, 0.3f, t + 0.035f, 0.56f)) return true;
       return false;
     }},
    // A trailer: its box on two wheels and the drawbar.
    {"Trailer", {0.8f, 0.2f, 0.16f, 1},
     [](float u, float v) {
       return Box(u, v, 0.3f, 0.42f, 0.78f, 0.66f) || Box(u, v, 0.16f, 0.44f, 0.3f, 0.49f) ||
              Disc(u, v, 0.42f, 0.34f, 0.085f) || Disc(u, v, 0.66f, 0.34f, 0.085f);
     }},
    // A station: an arrow down into a tray.
    {"Station", {0.18f, 0.48f, 0.85f, 1},
     [](float u, float v) {
       if (Box(u, v, 0.45f, 0.52f, 0.55f, 0.78f)) return true;
       if (v >= 0.36f && v <= 0.52f && std::fabs(u - 0.5f) <= (v - 0.36f) * 0.9f) return true;
       return Box(u, v, 0.26f, 0.22f, 0.74f, 0.29f) || Box(u, v, 0.26f, 0.22f, 0.33f, 0.42f) ||
              Box(u, v, 0.67f, 0.22f, 0.74f, 0.42f);
     }},
    // A market: a shop under its roof, the door open.
    {"Market", {0.16f, 0.6f, 0.34f, 1},
     [](float u, float v) {
       if (v >= 0.56f && v <= 0.78f && std::fabs(u - 0.5f) <= (0.78f - v) * 1.25f) return true;
       return Box(u, v, 0.3f, 0.24f, 0.7f, 0.54f) && !Box(u, v, 0.44f, 0.24f, 0.56f, 0.42f);
     }},
    // A silo: a tall bin with its dome.
    {"Silo", {0.38f, 0.5f, 0.6f, 1},
     [](float u, float v) { return Box(u, v, 0.37f, 0.22f, 0.63f, 0.6f) || (Disc(u, v, 0.5f, 0.6f, 0.13f) && v >= 0.6f); }},
};

}  // namespace

std::shared_ptr<Texture2D> Badge(const std::string& kind, int size) {
  const Kind* k = nullptr;
  for (const Kind& each : kKinds)
    if (kind == each.name) k = &each;
  auto t = std::make_shared<Texture2D>(size, size, Color::clear());
  const Color ring{0.08f, 0.08f, 0.07f, 1}, white{1, 1, 1, 1};
  const Color fill = k ? k->fill : Color{0.55f, 0.55f, 0.55f, 1};
  const float s = static_cast<float>(size);
  // Each pixel is 4 x 4 samples: outside, the dark ring, the badge, or the white picture.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          float u = (x + (sx + 0.5f) / 4) / s, v = (y + (sy + 0.5f) / 4) / s;
          float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f));
          if (d > 0.49f) continue;
          Color c = d > 0.43f ? ring : (k && k->picture(u, v) ? white : fill);
          r += c.r;
          g += c.g;
          b += c.b;
          a += 1;
        }
      if (a > 0) t->SetPixel(x, y, {r / a, g / a, b / a, a / 16.0f});
    }
  t->wrapMode = WrapMode::Clamp;
  t->Apply();
  return t;
}

void Register() {
  for (const Kind& k : kKinds) {
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = Badge(k.name);
    sprite->rect = {0, 0, 64, 64};
    sprite->name = std::string("MapIcon") + k.name;
    RenderAssets::AddSprite(sprite->name, sprite);
  }
}

}  // namespace furrow::MiniMapArt
