// How a surface looks: colour, texture, lighting, vertex-colour use and transparency.
// Materials are shared by pointer; a renderer's material() makes that renderer its own copy.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace furrow {

enum class ShadingMode { Lit, Unlit };
// Where materials draw in a view, lowest first; content may name any number in between.
namespace RenderQueue {
enum : int {
  Geometry = 2000,     // opaque things
  AlphaTest = 2450,    // cut-out things
  AfterSky = 2500,     // the sky is drawn just before the first batch here (marks on the ground)
  Transparent = 3000,  // blended things, over the sky
};
}  // namespace RenderQueue
// Opaque; Cutout drops pixels below alphaCutoff (leaves, wire mesh); Transparent blends;
// Additive adds (sparks, glows).
enum class BlendMode { Opaque, Cutout, Transparent, Additive };
// Multiply: colour x vertex colour. Ignore: vertex colours carry data, not colour.
// Splat: the vertex colour's r, g, b, a weigh the four layers over the base look
// (worked ground: stubble base, cultivated red, sown green).
enum class VertexColorMode { Multiply, Ignore, Splat };

struct SplatLayer {
  Color color = Color::white();
  std::shared_ptr<Texture> texture;  // null: colour only
};

class Material {
 public:
  Material() = default;
  explicit Material(const Color& c, ShadingMode s = ShadingMode::Lit) : color(c), shading(s) {}
  Material(const Material&) = default;
  Material& operator=(const Material&) = default;

  std::string name;
  Color color = Color::white();
  std::shared_ptr<Texture> mainTexture;
  Vector2 mainTextureScale{1, 1};
  Vector2 mainTextureOffset{0, 0};
  ShadingMode shading = ShadingMode::Lit;
  BlendMode blend = BlendMode::Opaque;
  VertexColorMode vertexColors = VertexColorMode::Multiply;
  std::array<SplatLayer, 4> splat;  // r, g, b, a
  float alphaCutoff = 0.5f;
  float smoothness = 0.2f;          // 0 matte .. 1 glossy
  Color emission = Color::black();  // added after lighting
  bool doubleSided = false;
  bool fog = true;                  // takes the scene's fog
  // Lower draws first; 0 picks by blend mode (RenderQueue::Geometry, AlphaTest, Transparent).
  int renderQueue = 0;

  int EffectiveQueue() const;
  bool IsTransparent() const { return blend == BlendMode::Transparent || blend == BlendMode::Additive; }
};

}  // namespace furrow
