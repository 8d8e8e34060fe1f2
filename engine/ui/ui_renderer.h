// Turns the enabled canvases into screen-space quads (back to front) and those into the
// renderer's 2D draw list.
#pragma once

#include <vector>

#include "engine/core/math.h"

namespace furrow {

class Canvas;
class Texture;
struct DrawList2D;

// One quad on screen: corners bottom-left, bottom-right, top-right, top-left (pixels).
struct UiDrawQuad {
  Vector2 pos[4];
  Vector2 uv[4];
  Color color;                       // graphic colour x tint x canvas-group alpha
  const Texture* texture = nullptr;
  bool alphaTexture = false;
  Rect clip;                         // scissor in pixels; width 0 = none
};

namespace UiRenderer {
// Brings every control's visuals up to date, runs the layout pass and collects the quads of
// every enabled canvas in drawing order (sort order, then hierarchy order).
void Collect(std::vector<UiDrawQuad>& out);
// The quads of one canvas (its layout must be current).
void CollectCanvas(Canvas* canvas, std::vector<UiDrawQuad>& out);
// Appends the quads to a draw list.
void Emit(const std::vector<UiDrawQuad>& quads, DrawList2D& list);
}  // namespace UiRenderer

}  // namespace furrow
