// Any texture drawn into a rectangle, including a render texture (the minimap's view).
#pragma once

#include <memory>

#include "engine/render/texture.h"
#include "engine/ui/graphic.h"

namespace furrow {

class RawImage : public Graphic {
 public:
  std::shared_ptr<Texture> texture;  // null: plain colour
  Rect uvRect{0, 0, 1, 1};

 protected:
  void PopulateMesh(UiMesh& mesh, const Rect& rect, float pixelsPerUnit) override {
    mesh.AddRect(rect, uvRect, color, texture.get());
  }
};

}  // namespace furrow
