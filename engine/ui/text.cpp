/*
 * Turns a string and its style settings into positioned glyph quads, and keeps the result until
 * something that shapes it changes. PopulateMesh asks Layout, which resolves the font, compares a
 * key of the inputs with the stored one, and lays out again on a difference or when a glyph atlas
 * has changed. The preferred sizes bypass that cache and measure afresh on each call.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"
#include "engine/ui/font.h"
#include "engine/ui/rect_transform.h"

namespace furrow {

std::shared_ptr<Font> Text::ResolveFont() {
  // A failed lookup leaves m_font null, so the next call tries again even under the same name.
  if (!m_font || m_fontName != font) {
    m_fontName = font;
    m_font = Font::Get(font);
    m_haveLayout = false;
  }
  return m_font;
}

std::vector<TextSpan> Text::Spans(int size) const {
  TextStyle base;
  base.color = color;
  base.size = static_cast<float>(size);
  base.bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
  base.italic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic;
  if (!supportRichText) return {TextSpan{text, base}};
  std::vector<TextSpan> spans = ParseRichText(text, base);
  // Sizes given by tags scale with best fit like the rest.
  if (size != fontSize && fontSize > 0)
    for (auto& s : spans)
      if (s.style.size != base.size) s.style.size *= static_cast<float>(size) / fontSize;
  return spans;
}

TextLayoutSettings Text::Settings(Vector2 size, float ppu) const {
  TextLayoutSettings s;
  s.size = size;
  s.pixelsPerUnit = ppu;
  s.alignment = alignment;
  s.lineSpacing = lineSpacing;
  s.wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
  s.truncate = verticalOverflow == VerticalWrapMode::Truncate;
  return s;
}

Text::Key Text::MakeKey(Vector2 size, float ppu) const {
  // A setting that affects the layout has to be in this key, or changing it would leave the old
  // quads on screen. The order must match the fields of Key.
  return Key{text, font, fontSize, static_cast<int>(fontStyle), static_cast<int>(alignment),
             static_cast<int>(horizontalOverflow), static_cast<int>(verticalOverflow), resizeTextMinSize,
             resizeTextMaxSize, supportRichText, resizeTextForBestFit, lineSpacing, ppu, size, color};
}

const TextLayoutResult& Text::Layout(float ppu) {
  RectTransform* rt = rectTransform();
  Vector2 size = rt ? rt->size() : Vector2{0, 0};
  // Must run before m_haveLayout is tested, since a change of font clears it.
  std::shared_ptr<Font> f = ResolveFont();
  if (!f) {
    m_layout = TextLayoutResult{};
    m_haveLayout = false;
    return m_layout;
  }
  Key key = MakeKey(size, ppu);
  if (m_haveLayout && key == m_key) {
    bool moved = false;
    // A new generation means glyphs may have moved within the atlas, so the cached texture
    // coordinates can be stale though the key is equal.
    for (auto& [atlas, gen] : m_layout.atlases) moved = moved || atlas->generation() != gen;
    if (!moved) return m_layout;
  }
  int chosen = std::max(fontSize, 0);
  TextLayoutSettings st = Settings(size, ppu);
  if (resizeTextForBestFit) {
    int lo = std::max(1, std::min(resizeTextMinSize, resizeTextMaxSize));
    int hi = std::max(lo, resizeTextMaxSize);
    TextLayoutSettings fit = st;
    fit.truncate = false;
    chosen = lo;
    // Binary search over whole sizes, measuring without making glyphs. For 10 to 40 it tries 25,
    // then 33 if that fits or 17 if not. When no size fits, chosen stays at the lower limit.
    while (lo <= hi) {
      int mid = (lo + hi) / 2;
      if (LayoutText(Spans(mid), *f, fit, false).fits) {
        chosen = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
  }
  m_usedSize = chosen;
  m_layout = LayoutText(Spans(chosen), *f, st, true);
  m_key = key;
  m_haveLayout = true;
  return m_layout;
}

void Text::PopulateMesh(UiMesh& mesh, const Rect& rect, float ppu) {
  const TextLayoutResult& r = Layout(ppu);
  mesh.quads.reserve(r.mesh.quads.size());
  for (const UiQuad& q : r.mesh.quads) {
    UiQuad c = q;
    // Shifts a copy, so the cached layout stays relative to the rectangle's corner and can be
    // reused when the element moves.
    for (auto& p : c.pos) p += Vector2{rect.x, rect.y};
    mesh.quads.push_back(c);
  }
}

float Text::preferredWidth() {
  std::shared_ptr<Font> f = ResolveFont();
  if (!f) return 0;
  // The huge rectangle stands for no limit. Measuring uses fontSize even under best fit, and a
  // scale of 1, whatever the screen's.
  TextLayoutSettings st = Settings({1e6f, 1e6f}, 1.0f);
  st.wrap = false;
  st.truncate = false;
  return LayoutText(Spans(fontSize), *f, st, false).width;
}

float Text::preferredHeight() {
  std::shared_ptr<Font> f = ResolveFont();
  if (!f) return 0;
  RectTransform* rt = rectTransform();
  // The height depends on the current width when wrapping is on, so the width has to be settled
  // before this is asked.
  TextLayoutSettings st = Settings({rt ? rt->size().x : 1e6f, 1e6f}, 1.0f);
  st.truncate = false;
  return LayoutText(Spans(fontSize), *f, st, false).height;
}

void Text::CalculateLayoutSizes(int axis, LayoutSizes& io) {
  float p = axis == 0 ? preferredWidth() : preferredHeight();
  // Raises the preferred size but does not lower what is already in io.
  io.preferred = std::max(io.preferred, p);
}

}  // namespace furrow
