// Worked ground changes its look: paintable surfaces whose vertex colours select the ground's
// look per channel, vertex painters that travel with implements and colour the ground below
// them, and a texture-stamp pair that paints pixels instead.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace furrow {

class Mesh;
class Texture;

class vx_Surface : public Behaviour {
 public:
  std::string Tile_ID = "VX";
  Mesh* mesh = nullptr;
  std::vector<Vector3> vertices;
  std::vector<Color> colors;
  Vector3 point;

  void ChangeWholeColor(Color col);
  void ColorModification(const Vector3& relativePoint, float sqrRadius, const Color& _MainColor);
  void SaveData();
};

class vx_Painter2 : public Behaviour {
 public:
  enum class ColorSelection { Base = 0, Red = 1, Green = 2, Blue = 3, Alpha = 4 };
  ColorSelection color = ColorSelection::Base;
  Color _MainColor{0, 0, 0, 0};
  float Radius = 0.1f;
  float sqrRadius = 0.01f;

  static Color ColorOf(ColorSelection c);
  void Start() override;
  void FixedUpdate() override;
};

class vx_Painter : public Behaviour {
 public:
  std::shared_ptr<Texture> texture;
  std::shared_ptr<Texture> backupTexure;

  void Start() override;
  void OnDisable() override;
  void ChangePixelColor(Vector2 pixelUV, int width, const std::vector<Color>& col);
};

class vx_PInput : public Behaviour {
 public:
  Ref<vx_Painter> painter;
  int width = 4;
  Color color = Color::white();
  std::vector<Color> col;

  void Start() override;
  void Update() override;
};

void RegisterPaintingTypes();

}  // namespace furrow
