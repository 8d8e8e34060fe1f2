// Lays styled text out in a rectangle: line breaking, alignment, overflow, glyph quads.
#pragma once

#include <utility>
#include <vector>

#include "engine/ui/rich_text.h"
#include "engine/ui/text_anchor.h"
#include "engine/ui/ui_mesh.h"

namespace furrow {

class Font;
class FontAtlas;

struct TextLayoutSettings {
  Vector2 size;               // the rectangle, canvas units
  float pixelsPerUnit = 1;    // screen pixels per unit: glyphs rasterise at this density
  TextAnchor alignment = TextAnchor::UpperLeft;
  float lineSpacing = 1;
  bool wrap = true;           // break lines at the rectangle's width
  bool truncate = true;       // drop lines that do not fit below
};

struct TextLayoutResult {
  UiMesh mesh;                // glyphs, relative to the rectangle's bottom-left corner
  float width = 0;            // widest laid-out line, units
  float height = 0;           // all lines, units
  int lineCount = 0;
  int visibleLines = 0;
  bool fits = true;           // every line fits below, and (not wrapping) across
  std::vector<std::pair<const FontAtlas*, uint32_t>> atlases;  // atlases used, with their generation
};

// `emitGlyphs` false: measure only (no bitmaps made).
TextLayoutResult LayoutText(const std::vector<TextSpan>& spans, const Font& font, const TextLayoutSettings& settings,
                            bool emitGlyphs = true);

}  // namespace furrow
