/*
 * Keeps images in memory as four bytes per pixel, bottom row first, with access by pixel, filtered
 * sampling, and conversion from and to image files through stb. Files store the top row first, so
 * LoadImage and EncodeToPNG both flip. m_version goes up when Resize or LoadImage replaces the
 * content; the pixel setters leave it alone, so answers PlanarOver cached before an edit stand
 * until something raises it. GPU objects are released through a hook that may be unset.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/log.h"
#include "engine/render/mesh.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO_FILE_API_WARNING
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace furrow {

namespace {
// Rounds half away from zero as lround does (the value is never negative here), without the
// library call: in double, adding a half to a float is exact.
uint8_t ToByte(float v) {
  // Infinities become 0 just like NaN, not 255; 0.5 becomes 128.
  float c = Mathf::Clamp01(std::isfinite(v) ? v : 0.0f) * 255.0f;
  return static_cast<uint8_t>(static_cast<int>(static_cast<double>(c) + 0.5));
}
}  // namespace

Texture::~Texture() {
  if (gpuHandle && detail::g_releaseTextureGpu) detail::g_releaseTextureGpu(gpuHandle, 0, 0);
}

bool Texture::PlanarOver(const Vector2[4], Color[4]) const { return false; }

// Tells whether each channel changes evenly over the region spanned by the four coordinates, and
// if so gives the colours at them, so that blending those can stand in for reading the texture.
// The colours are written only when the answer is true. The cache is updated without a lock even
// though the method is const, so two threads must not ask the same texture at once.
bool Texture2D::PlanarOver(const Vector2 uv[4], Color colours[4]) const {
  if (m_width <= 0 || m_height <= 0 || m_pixels.empty()) return false;
  float u0 = uv[0].x, u1 = u0, v0 = uv[0].y, v1 = v0;
  for (int i = 0; i < 4; ++i) {
    if (!std::isfinite(uv[i].x) || !std::isfinite(uv[i].y)) return false;
    u0 = std::min(u0, uv[i].x);
    u1 = std::max(u1, uv[i].x);
    v0 = std::min(v0, uv[i].y);
    v1 = std::max(v1, uv[i].y);
  }
  // The texels a filtered sample at either end can blend: the one under it and its neighbour
  // on either side, whichever way the sample falls.
  auto span = [&](float a, float b, int size, int& lo, int& hi) {
    // Texel centres sit at halves: for 64 texels, 0.25 to 0.5 gives 15.5 to 31.5, hence texels 15
    // to 32.
    const double pa = static_cast<double>(a) * size - 0.5, pb = static_cast<double>(b) * size - 0.5;
    // Keeps the conversions to int below within range.
    if (pa < -1e6 || pb > 1e6) return false;
    lo = static_cast<int>(std::floor(pa));
    hi = static_cast<int>(std::floor(pb)) + 1;
    if (wrapMode == WrapMode::Clamp) {
      // Beyond the edge a clamped texture repeats its edge texel, so nothing outside needs
      // checking.
      lo = std::clamp(lo, 0, size - 1);
      hi = std::clamp(hi, 0, size - 1);
      return true;
    }
    return lo >= 0 && hi <= size - 1;  // a repeating texture's far edge would blend in
  };
  int x0, x1, y0, y1;
  if (!span(u0, u1, m_width, x0, x1) || !span(v0, v1, m_height, y0, y1)) return false;
  if (m_planar.version != m_version) {
    m_planar.answers.clear();
    m_planar.version = m_version;
  }
  const PlanarAnswers::Answer* known = nullptr;
  for (const auto& a : m_planar.answers)
    if (a.x0 == x0 && a.y0 == y0 && a.x1 == x1 && a.y1 == y1) known = &a;
  if (!known) {
    // The plane through three corners of the texel rectangle; every texel within a step of it.
    auto at = [&](int x, int y, int c) { return static_cast<double>(m_pixels[(static_cast<size_t>(y) * m_width + x) * 4 + c]); };
    // Starts as planar and is turned down by the first texel that strays.
    PlanarAnswers::Answer a{x0, y0, x1, y1, true};
    for (int c = 0; c < 4 && a.planar; ++c) {
      const double base = at(x0, y0, c);
      // A region one texel wide has no slope, which also avoids a division by zero. For 10, 12, 15
      // the slope is 2.5, the middle is expected at 12.5, and being 0.5 off it passes.
      const double gx = x1 > x0 ? (at(x1, y0, c) - base) / (x1 - x0) : 0.0;
      const double gy = y1 > y0 ? (at(x0, y1, c) - base) / (y1 - y0) : 0.0;
      for (int y = y0; y <= y1 && a.planar; ++y)
        for (int x = x0; x <= x1; ++x)
          if (std::fabs(at(x, y, c) - (base + gx * (x - x0) + gy * (y - y0))) > 1.0 + 1e-9) {
            a.planar = false;
            break;
          }
    }
    // A handful of regions per texture are asked about (the middles of its slices).
    if (m_planar.answers.size() >= 32) m_planar.answers.erase(m_planar.answers.begin());
    m_planar.answers.push_back(a);
    // Taken only after the erase and push_back, since either may move the elements.
    known = &m_planar.answers.back();
  }
  if (!known->planar) return false;
  for (int i = 0; i < 4; ++i) colours[i] = GetPixelBilinear(uv[i].x, uv[i].y);
  return true;
}

Texture2D::Texture2D(int width, int height, const Color& fill) {
  Resize(width, height);
  uint8_t px[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
  for (size_t i = 0; i < m_pixels.size(); i += 4) std::memcpy(&m_pixels[i], px, 4);
}

// Old pixels are not kept: everything becomes transparent black, and negative sizes count as zero.
void Texture2D::Resize(int width, int height) {
  m_width = std::max(0, width);
  m_height = std::max(0, height);
  m_pixels.assign(static_cast<size_t>(m_width) * m_height * 4, 0);
  ++m_version;
}

void Texture2D::SetPixel(int x, int y, const Color& c) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
  uint8_t* p = &m_pixels[(static_cast<size_t>(y) * m_width + x) * 4];
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

Color Texture2D::GetPixel(int x, int y) const {
  if (m_width == 0 || m_height == 0) return Color::clear();
  if (wrapMode == WrapMode::Repeat) {
    // The remainder of a negative number is negative in C++, so the width is added and the
    // remainder taken again: -1 in a width of 4 becomes 3.
    x = ((x % m_width) + m_width) % m_width;
    y = ((y % m_height) + m_height) % m_height;
  } else {
    x = Mathf::Clamp(x, 0, m_width - 1);
    y = Mathf::Clamp(y, 0, m_height - 1);
  }
  const uint8_t* p = &m_pixels[(static_cast<size_t>(y) * m_width + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
  if (m_width == 0 || m_height == 0 || !std::isfinite(u) || !std::isfinite(v)) return Color::clear();
  float x = u * m_width - 0.5f, y = v * m_height - 0.5f;
  // Uses floor because a plain cast rounds toward zero and would pick the wrong neighbour left of
  // the first centre. At u = 0.5 in a width of 4, x is 1.5, an even blend of texels 1 and 2.
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - x0, fy = y - y0;
  Color a = Color::Lerp(GetPixel(x0, y0), GetPixel(x0 + 1, y0), fx);
  Color b = Color::Lerp(GetPixel(x0, y0 + 1), GetPixel(x0 + 1, y0 + 1), fx);
  return Color::Lerp(a, b, fy);
}

void Texture2D::SetPixels(const std::vector<Color>& colors) {
  // Surplus colours are ignored, and too few leave the remaining pixels as they were.
  size_t n = std::min(colors.size(), static_cast<size_t>(m_width) * m_height);
  for (size_t i = 0; i < n; ++i) {
    uint8_t* p = &m_pixels[i * 4];
    p[0] = ToByte(colors[i].r);
    p[1] = ToByte(colors[i].g);
    p[2] = ToByte(colors[i].b);
    p[3] = ToByte(colors[i].a);
  }
}

std::vector<Color> Texture2D::GetPixels() const {
  std::vector<Color> out(static_cast<size_t>(m_width) * m_height);
  for (size_t i = 0; i < out.size(); ++i) {
    const uint8_t* p = &m_pixels[i * 4];
    out[i] = {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
  }
  return out;
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
  std::vector<uint8_t> out;
  if (m_width == 0 || m_height == 0) return out;
  // PNG rows run top to bottom; ours start at the bottom.
  int stride = m_width * 4;
  auto sink = [](void* ctx, void* data, int size) {
    auto* v = static_cast<std::vector<uint8_t>*>(ctx);
    v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  };
  const uint8_t* lastRow = m_pixels.data() + static_cast<size_t>(m_height - 1) * stride;
  // Starting at the last row with a negative stride makes stb walk upward through memory, so no
  // flipped copy is needed. If encoding fails the result stays empty, which SaveFile reports as
  // failure.
  stbi_write_png_to_func(sink, &out, m_width, m_height, 4, lastRow, -stride);
  return out;
}

bool Texture2D::LoadImage(const std::vector<uint8_t>& bytes) {
  // The limit also keeps the size within the int that stb takes.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(1) << 30) return false;
  int w = 0, h = 0, n = 0;
  // The final 4 asks for RGBA whatever the file holds; n receives the file's own channel count and
  // is not used.
  stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
  if (!data) return false;
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
    stbi_image_free(data);
    return false;
  }
  // Members change only from here on, so a failed load leaves the old picture intact.
  m_width = w;
  m_height = h;
  m_pixels.resize(static_cast<size_t>(w) * h * 4);
  size_t stride = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y) std::memcpy(&m_pixels[y * stride], data + (h - 1 - y) * stride, stride);
  stbi_image_free(data);
  ++m_version;
  return true;
}

bool Texture2D::LoadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  // The extra parentheses keep this from being read as a function declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return LoadImage(bytes);
}

bool Texture2D::SaveFile(const std::string& path) const {
  std::vector<uint8_t> png = EncodeToPNG();
  if (png.empty()) return false;
  std::ofstream f(path, std::ios::binary);
  if (!f) return false;
  f.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return static_cast<bool>(f);
}

RenderTexture::RenderTexture(int width, int height) { Resize(width, height); }

RenderTexture::~RenderTexture() {
  if ((gpuHandle || gpuFramebuffer || gpuDepth) && detail::g_releaseTextureGpu)
    detail::g_releaseTextureGpu(gpuHandle, gpuFramebuffer, gpuDepth);
  // The base destructor runs next and would release the same handle again if it were still set.
  gpuHandle = 0;
}

void RenderTexture::Resize(int width, int height) {
  // Unlike Texture2D, a render target is at least 1 x 1. Only the size and version change here;
  // the GPU objects are not touched.
  m_width = std::max(1, width);
  m_height = std::max(1, height);
  ++m_version;
}

}  // namespace furrow
