// A coloured rectangle or sprite: plain, nine-sliced, or filled part-way (bars, dials).
#pragma once

#include <memory>

#include "engine/render/texture.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_element.h"

namespace furrow {

enum class ImageType { Simple = 0, Sliced = 1, Filled = 3 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 4 };
// fillOrigin values per method.
enum class OriginHorizontal { Left = 0, Right = 1 };
enum class OriginVertical { Bottom = 0, Top = 1 };
enum class Origin360 { Bottom = 0, Right = 1, Top = 2, Left = 3 };

class Image : public Graphic, public ILayoutSource {
 public:
  std::shared_ptr<Sprite> sprite;  // null: plain colour
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  float fillAmount = 1.0f;  // 0..1 (values outside are clamped when drawn)
  int fillOrigin = 0;       // OriginHorizontal, OriginVertical or Origin360 as the method says
  bool fillClockwise = true;
  bool fillCenter = true;     // sliced: draw the middle cell
  bool preserveAspect = false;

  void CalculateLayoutSizes(int axis, LayoutSizes& io) override;
  // Sets the rectangle to the sprite's size in pixels.
  void SetNativeSize();

  // The geometry for a rectangle, without touching the scene (tests and tools call it).
  void GenerateGeometry(UiMesh& mesh, Rect rect, Vector2 pivot) const;

 protected:
  void PopulateMesh(UiMesh& mesh, const Rect& rect, float pixelsPerUnit) override;

 private:
  Rect SpriteUv() const;
  void Simple(UiMesh& mesh, Rect r, Rect uv) const;
  void Sliced(UiMesh& mesh, Rect r, Rect uv) const;
  void Filled(UiMesh& mesh, Rect r, Rect uv) const;
};

}  // namespace furrow
