// Sprites in the world: a textured quad (a plant, a marker) tinted by a colour.
// Sprites sharing a texture and material draw as one instanced batch, tints and all.
#pragma once

#include <memory>

#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"

namespace furrow {

enum class SpriteBillboard {
  None,      // lies in the object's XY plane
  Full,      // always faces the camera
  Vertical,  // turns about the world's up axis only (plants, trees)
};

class SpriteRenderer : public RendererComponent {
 public:
  SpriteRenderer();
  std::shared_ptr<Sprite> sprite;
  Color color = Color::white();
  bool flipX = false;
  bool flipY = false;
  SpriteBillboard billboard = SpriteBillboard::None;
  float pixelsPerUnit = 100.0f;

  // World size of the quad before the object's scale (from the sprite's pixels).
  Vector2 size() const;
  void Collect(DrawQueue& queue, const Camera& camera) override;
  Bounds bounds() const override;

  // The material sprites use unless given one: lit, cut out, seen from both sides.
  static std::shared_ptr<Material> DefaultMaterial();
};

}  // namespace furrow
