// Triangle data for mesh colliders: positions, triangle indices and optional texture coordinates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace furrow {

// Front faces wind clockwise when seen from the side they face (the renderer's convention);
// rays hit front faces only. `uvs` is empty or holds one coordinate per position.
struct PhysicsMesh {
  std::string name;
  std::vector<Vector3> positions;
  std::vector<uint32_t> indices;  // three per triangle
  std::vector<Vector2> uvs;

  size_t TriangleCount() const { return indices.size() / 3; }
  // Empty when the data can be used; otherwise what is wrong with it.
  std::string Validate() const;
};

}  // namespace furrow
