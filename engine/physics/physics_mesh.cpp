/*
 * Checks mesh data and returns the first fault as text, or an empty string when there is none; the
 * JSON reader for meshes relies on it to keep each index within the positions.
 */
#include "engine/physics/physics_mesh.h"

namespace furrow {

// A mesh with no data passes.
std::string PhysicsMesh::Validate() const {
  if (indices.size() % 3 != 0) return "the index count " + std::to_string(indices.size()) + " is not a multiple of 3";
  for (const Vector3& p : positions)
    if (!p.IsFinite()) return "a position is not a finite number";
  for (uint32_t i : indices)
    if (i >= positions.size())
      return "index " + std::to_string(i) + " is past the " + std::to_string(positions.size()) + " positions";
  if (!uvs.empty() && uvs.size() != positions.size())
    return std::to_string(uvs.size()) + " texture coordinates for " + std::to_string(positions.size()) + " positions";
  for (const Vector2& uv : uvs)
    if (!std::isfinite(uv.x) || !std::isfinite(uv.y)) return "a texture coordinate is not a finite number";
  return "";
}

}  // namespace furrow
