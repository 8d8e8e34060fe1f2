/*
 * Builds the interface's geometry: each quad becomes two triangles, and a run of quads with equal
 * draw state shares one command.
 */
#include "engine/render/draw2d.h"

namespace furrow {

void DrawList2D::AddQuad(const Vector2 p[4], const Vector2 uv[4], const Color& c, const Texture* tex,
                         bool alphaTexture, const Rect& clip) {
  const Color same[4] = {c, c, c, c};
  AddQuad(p, uv, same, tex, alphaTexture, clip);
}

void DrawList2D::AddQuad(const Vector2 p[4], const Vector2 uv[4], const Color c[4], const Texture* tex,
                         bool alphaTexture, const Rect& clip) {
  uint32_t base = static_cast<uint32_t>(vertices.size());
  for (int i = 0; i < 4; ++i) vertices.push_back({p[i], uv[i], c[i]});
  // Corner numbers count from the quad's own first vertex: with 8 vertices already stored, the
  // quad adds indices 8, 9, 10, 8, 10, 11.
  const uint32_t order[6] = {0, 1, 2, 0, 2, 3};
  uint32_t first = static_cast<uint32_t>(indices.size());
  for (uint32_t o : order) indices.push_back(base + o);
  if (!commands.empty()) {
    // Just the newest command is tried, since joining an older one would change which quad is
    // painted over which.
    DrawCmd2D& last = commands.back();
    if (last.texture == tex && last.alphaTexture == alphaTexture && last.clip == clip &&
        last.firstIndex + last.indexCount == first) {
      last.indexCount += 6;
      return;
    }
  }
  DrawCmd2D cmd;
  cmd.texture = tex;
  cmd.alphaTexture = alphaTexture;
  cmd.firstIndex = first;
  cmd.indexCount = 6;
  cmd.clip = clip;
  commands.push_back(cmd);
}

}  // namespace furrow
