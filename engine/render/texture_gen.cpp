/*
 * Paints textures one pixel at a time on the CPU. Each painter gets its texture from Make, works
 * out a colour per pixel, stores it with SetPixel and finishes with Apply, which raises the
 * version so the renderer uploads the result. The randomness comes from Hash: Rand01 turns it into
 * a number, Value blends that between grid corners, and Noise sums Value over several grid sizes.
 * Nothing is kept between calls, so equal arguments give equal pixels.
 */
#include "engine/render/texture_gen.h"

#include <algorithm>
#include <cmath>

namespace furrow {

namespace TextureGen {

namespace {

// Unsigned arithmetic wraps on overflow, which the mixing relies on. The shifts fold high bits
// into the low ones, and those are the bits Rand01 keeps.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

// The slope is zero at 0 and 1, so neighbouring noise cells meet without a visible crease.
float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// Value noise on a grid of `cells` that wraps around.
float Value(float u, float v, int cells, uint32_t seed) {
  float x = u * cells, y = v * cells;
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = Smooth(x - x0), fy = Smooth(y - y0);
  // Grid corners wrapped into [0, cells): a mask for powers of two (the usual case), which is
  // the same as the remainder there, and no division per corner.
  const bool pow2 = cells > 0 && (cells & (cells - 1)) == 0;
  // With 8 cells, corner 8 becomes 0 and -1 becomes 7. With 6, the added `cells` turns the
  // negative remainder of -1 into 5. `cells` must not be 0, as the remainder divides by it.
  auto wrap = [cells, pow2](int i) { return pow2 ? i & (cells - 1) : ((i % cells) + cells) % cells; };
  const int a0 = wrap(x0), a1 = wrap(x0 + 1), b0 = wrap(y0), b1 = wrap(y0 + 1);
  const float v00 = Rand01(a0, b0, seed), v10 = Rand01(a1, b0, seed);
  const float v01 = Rand01(a0, b1, seed), v11 = Rand01(a1, b1, seed);
  float top = v00 + (v10 - v00) * fx;
  float bot = v01 + (v11 - v01) * fx;
  return top + (bot - top) * fy;
}

Color Mix(const Color& a, const Color& b, float t) { return Color::Lerp(a, b, t); }
Color Scale(const Color& c, float s) { return {c.r * s, c.g * s, c.b * s, c.a}; }

// Sizes below 1 become 1. The square painters loop to their own `size`, so a size of 0 returns one
// pixel still in the constructor's white fill.
std::shared_ptr<Texture2D> Make(int w, int h) {
  auto t = std::make_shared<Texture2D>(std::max(1, w), std::max(1, h));
  return t;
}

}  // namespace

// 24 bits fit a float exactly, and dividing by the largest such value lets the result reach 1
// itself.
float Rand01(uint32_t x, uint32_t y, uint32_t seed) { return (Hash(x, y, seed) & 0xffffff) / 16777215.0f; }

float Noise(float x, float y, int size, int cells, uint32_t seed, int octaves) {
  float u = x / size, v = y / size, sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    // Each octave doubles the grid and halves the weight. The cell count stays whole, so every
    // octave wraps at the tile's edge, and the shifted seed keeps the grids from repeating one
    // another.
    sum += Value(u, v, cells << o, seed + o * 101) * amp;
    norm += amp;
    amp *= 0.5f;
  }
  // Three octaves weigh 0.5 + 0.25 + 0.125 = 0.875, and dividing by that brings the sum back to
  // [0, 1]. `octaves` must be at least 1, or this is 0 / 0.
  return sum / norm;
}

std::shared_ptr<Texture2D> Grass(int size, uint32_t seed) {
  auto t = Make(size, size);
  const Color dark{0.25f, 0.40f, 0.15f}, mid{0.37f, 0.53f, 0.21f}, light{0.52f, 0.63f, 0.31f};
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float clump = Noise(x, y, size, 4, seed, 3);
      float fine = Rand01(x, y, seed + 77);
      // Scaling y by 0.35 makes the noise change more slowly along y, which draws it out into
      // streaks.
      float blade = Noise(x * 1.0f, y * 0.35f, size, 32, seed + 9, 2);  // streaks
      Color c = Mix(dark, mid, Mathf::Clamp01(clump * 1.4f - 0.1f));
      // Only blade values above 0.55 add light colour. The blend is full from about 0.88 on and is
      // then held to 60 percent.
      c = Mix(c, light, Mathf::Clamp01((blade - 0.55f) * 3.0f) * 0.6f);
      c = Scale(c, 0.9f + fine * 0.2f);
      t->SetPixel(x, y, c);
    }
  t->Apply();
  return t;
}

std::shared_ptr<Texture2D> Soil(int size, int furrows, uint32_t seed) {
  auto t = Make(size, size);
  const Color low{0.30f, 0.19f, 0.11f}, high{0.50f, 0.34f, 0.21f};
  furrows = std::max(1, furrows);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // A whole number of cosine periods fits the width, so the left and right edges meet. At size
      // 256 with 8 furrows a ridge peaks at x = 0 and the trough lies at x = 16.
      float ridge = 0.5f + 0.5f * std::cos(2.0f * Mathf::PI * furrows * x / size);
      float n = Noise(x, y, size, 8, seed, 4);
      float grit = Rand01(x, y, seed + 3);
      Color c = Mix(low, high, Mathf::Clamp01(ridge * 0.7f + n * 0.5f - 0.1f));
      c = Scale(c, 0.88f + grit * 0.24f);
      t->SetPixel(x, y, c);
    }
  t->Apply();
  return t;
}

std::shared_ptr<Texture2D> Checker(int size, int cells, const Color& a, const Color& b) {
  auto t = Make(size, size);
  cells = std::max(1, cells);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) t->SetPixel(x, y, ((x * cells / size) + (y * cells / size)) % 2 ? b : a);
  t->Apply();
  return t;
}

std::shared_ptr<Texture2D> Gradient(int width, int height, const Color& bottom, const Color& top) {
  auto t = Make(width, height);
  for (int y = 0; y < t->height(); ++y) {
    // Dividing by height - 1 gives the last row exactly `top`. A single row takes `bottom` instead
    // of dividing by zero.
    Color c = Mix(bottom, top, t->height() > 1 ? static_cast<float>(y) / (t->height() - 1) : 0.0f);
    for (int x = 0; x < t->width(); ++x) t->SetPixel(x, y, c);
  }
  // Repeating would let filtering blend the top row with the bottom one at the edges.
  t->wrapMode = WrapMode::Clamp;
  t->Apply();
  return t;
}

std::shared_ptr<Texture2D> Cloudy(int size, const Color& a, const Color& b, int cells, uint32_t seed) {
  auto t = Make(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) t->SetPixel(x, y, Mix(a, b, Noise(x, y, size, cells, seed, 4)));
  t->Apply();
  return t;
}

std::shared_ptr<Texture2D> Planks(int size, int planks, const Color& wood, uint32_t seed) {
  auto t = Make(size, size);
  planks = std::max(1, planks);
  for (int y = 0; y < size; ++y) {
    int plank = y * planks / size;
    // The place within the plank, from 0 up to just under 1. At size 128 with 6 planks, row 21
    // gives 126 / 128 = 0.98 and row 22 gives 4 / 128 = 0.03, so both are darkened as the gap.
    float within = (y * planks % size) / static_cast<float>(size);
    float shade = 0.85f + 0.3f * Rand01(plank, 0, seed);
    for (int x = 0; x < size; ++x) {
      // Slow change along x and fast change along y stretch the grain along the plank. Adding the
      // plank's number to the seed gives each its own pattern.
      float grain = Noise(x * 0.25f, y * 4.0f, size, 16, seed + plank, 3);
      Color c = Scale(wood, shade * (0.85f + grain * 0.3f));
      if (within < 0.06f || within > 0.96f) c = Scale(c, 0.55f);  // the gap between planks
      t->SetPixel(x, y, c);
    }
  }
  t->Apply();
  return t;
}

std::shared_ptr<Texture2D> Shingles(int size, const Color& tile, uint32_t seed) {
  auto t = Make(size, size);
  const int rows = 8, cols = 8;
  for (int y = 0; y < size; ++y) {
    int row = y * rows / size;
    float within = (y * rows % size) / static_cast<float>(size);  // 0 at a row's bottom edge
    for (int x = 0; x < size; ++x) {
      int shifted = x + (row % 2) * size / (cols * 2);
      // The remainder joins the shingle cut by the tile's edge in shifted rows. At size 128 the
      // shift is 8, so x = 127 gives 135 * 8 / 128 = 8, which becomes column 0, the same as at x =
      // 0.
      int col = (shifted * cols / size) % cols;
      float edge = (shifted * cols % size) / static_cast<float>(size);
      float shade = 0.8f + 0.35f * Rand01(col, row, seed);
      Color c = Scale(tile, shade * (1.05f - 0.35f * within));
      if (edge < 0.05f) c = Scale(c, 0.6f);
      if (within < 0.08f) c = Scale(c, 0.7f);
      t->SetPixel(x, y, c);
    }
  }
  t->Apply();
  return t;
}

std::shared_ptr<Texture2D> Gravel(int size, uint32_t seed) {
  auto t = Make(size, size);
  const Color a{0.46f, 0.40f, 0.33f}, b{0.62f, 0.56f, 0.47f};
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float n = Noise(x, y, size, 16, seed, 3);
      float grit = Rand01(x, y, seed + 5);
      t->SetPixel(x, y, Scale(Mix(a, b, n), 0.85f + 0.3f * grit));
    }
  t->Apply();
  return t;
}

std::shared_ptr<Texture2D> SoftDot(int size) {
  auto t = Make(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Measuring from pixel centres keeps the dot symmetric: at size 64 the outer columns lie at
      // -0.984 and 0.984.
      float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
      float d = std::sqrt(dx * dx + dy * dy);
      float a = Mathf::Clamp01(1.0f - d);
      // The colour stays white even where alpha is 0, so filtering at the rim brings in no dark
      // fringe.
      t->SetPixel(x, y, Color(1, 1, 1, a * a * (3 - 2 * a)));
    }
  t->wrapMode = WrapMode::Clamp;
  t->Apply();
  return t;
}

}  // namespace TextureGen

}  // namespace furrow
