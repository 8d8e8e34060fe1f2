// The interface's draw list: textured, coloured triangles in screen pixels (origin bottom-left).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace furrow {

class Texture;

struct Vertex2D {
  Vector2 position;  // pixels
  Vector2 uv;
  Color color;
};

struct DrawCmd2D {
  const Texture* texture = nullptr;  // null = plain colour
  bool alphaTexture = false;         // the texture holds coverage in its alpha only (font atlases)
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
  Rect clip;                         // scissor in pixels; width 0 = none
};

struct DrawList2D {
  std::vector<Vertex2D> vertices;
  std::vector<uint32_t> indices;
  std::vector<DrawCmd2D> commands;
  void Clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
  }
  // Adds a quad (corners in order bottom-left, bottom-right, top-right, top-left), merging
  // with the previous command when texture and clip match.
  void AddQuad(const Vector2 p[4], const Vector2 uv[4], const Color& c, const Texture* tex, bool alphaTexture,
               const Rect& clip);
  // The same with a colour at each corner.
  void AddQuad(const Vector2 p[4], const Vector2 uv[4], const Color c[4], const Texture* tex, bool alphaTexture,
               const Rect& clip);
};

}  // namespace furrow
