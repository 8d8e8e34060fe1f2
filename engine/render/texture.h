// Textures: pixels kept on the CPU side (RGBA8), uploaded when drawn after a change.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace furrow {

enum class FilterMode { Point, Bilinear };
enum class WrapMode { Repeat, Clamp };

class Texture {
 public:
  Texture() = default;
  // Copies share no GPU object: the copy uploads its own.
  Texture(const Texture& o)
      : filterMode(o.filterMode), wrapMode(o.wrapMode), m_width(o.m_width), m_height(o.m_height) {}
  Texture& operator=(const Texture& o) {
    filterMode = o.filterMode;
    wrapMode = o.wrapMode;
    m_width = o.m_width;
    m_height = o.m_height;
    ++m_version;
    return *this;
  }
  virtual ~Texture();
  int width() const { return m_width; }
  int height() const { return m_height; }
  FilterMode filterMode = FilterMode::Bilinear;
  WrapMode wrapMode = WrapMode::Repeat;
  // Renderer-side handle; 0 until first upload. Owned by the renderer.
  uint32_t gpuHandle = 0;
  uint32_t gpuVersion = 0;  // version uploaded
  uint32_t Version() const { return m_version; }
  // Whether the texels a filtered sample can read for texture coordinates between the four
  // `uv` lie on one plane of colour (each channel a linear function of the texel's place,
  // within one step of 1/255), and if so their colours at the four points. Drawn at full size
  // or larger, such a region looks the same as its corner colours blended across: the
  // interface draws it so, with no texture reads.
  virtual bool PlanarOver(const Vector2 uv[4], Color colours[4]) const;

 protected:
  int m_width = 0;
  int m_height = 0;
  uint32_t m_version = 1;
};

class Texture2D : public Texture {
 public:
  Texture2D() = default;
  Texture2D(int width, int height, const Color& fill = Color::white());
  void Resize(int width, int height);
  void SetPixel(int x, int y, const Color& c);
  Color GetPixel(int x, int y) const;
  // Bilinear sample at texture coordinates (u, v) in [0, 1].
  Color GetPixelBilinear(float u, float v) const;
  void SetPixels(const std::vector<Color>& colors);
  std::vector<Color> GetPixels() const;
  const std::vector<uint8_t>& Raw() const { return m_pixels; }  // RGBA8, row 0 at the bottom
  std::vector<uint8_t>& RawMutable() { return m_pixels; }
  // Marks the pixels changed so the renderer uploads them again.
  void Apply() { ++m_version; }
  // PNG bytes of the pixels.
  std::vector<uint8_t> EncodeToPNG() const;
  // Replaces size and pixels from PNG (or other stb-readable) bytes; false and unchanged on failure.
  bool LoadImage(const std::vector<uint8_t>& bytes);
  bool LoadFile(const std::string& path);
  bool SaveFile(const std::string& path) const;  // as PNG

  bool PlanarOver(const Vector2 uv[4], Color colours[4]) const override;

 private:
  std::vector<uint8_t> m_pixels;
  // Answers of PlanarOver for one version of the pixels, by texel rectangle; a copy starts empty.
  struct PlanarAnswers {
    struct Answer {
      int x0, y0, x1, y1;
      bool planar;
    };
    std::vector<Answer> answers;
    uint32_t version = 0;
    PlanarAnswers() = default;
    PlanarAnswers(const PlanarAnswers&) {}
    PlanarAnswers& operator=(const PlanarAnswers&) {
      answers.clear();
      version = 0;
      return *this;
    }
  };
  mutable PlanarAnswers m_planar;
};

// A texture the renderer draws into (the minimap camera's target).
class RenderTexture : public Texture {
 public:
  RenderTexture(int width, int height);
  ~RenderTexture() override;
  void Resize(int width, int height);
  uint32_t gpuFramebuffer = 0;
  uint32_t gpuDepth = 0;
};

// A rectangle of a texture as the interface draws it.
struct Sprite {
  std::shared_ptr<Texture> texture;
  Rect rect;                     // pixels of the texture; empty = whole texture
  Vector2 pivot{0.5f, 0.5f};
  Vector4 border;                // 9-slice borders in pixels (left, bottom, right, top)
  std::string name;
};

}  // namespace furrow
