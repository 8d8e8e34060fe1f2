/*
 * Breaks styled text into lines and places a quad for each visible glyph. LayoutOnce flattens the
 * spans into one character list with advances, splits that into lines, decides how many fit the
 * height, and then, if asked, walks the visible lines to emit quads. Making glyphs can change an
 * atlas in mid-pass, so LayoutText compares generations afterwards and repeats the pass.
 * Measurements are in canvas units, and the atlases work in pixels.
 */
#include "engine/ui/text_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/render/texture.h"
#include "engine/ui/font.h"

namespace furrow {

namespace {
struct Char {
  uint32_t cp;
  // Index into the spans, used to find the colour when the quad is made.
  int span;
  FontAtlas* atlas;
  float k;  // units per atlas pixel
  float advance;
};

struct Line {
  size_t begin, end;  // [begin, end) into the chars, trailing spaces and breaks excluded
  float width = 0;
  float ascent = 0;
  float height = 0;
};

FontAtlas* AtlasFor(const Font& font, const TextStyle& s, float ppu) {
  // Size 14 at 1.25 pixels per unit is 17.5, rounded to an 18 pixel atlas. The factor k is then 14
  // / 18, which absorbs the rounding so the text keeps its size in units.
  int px = std::max(1, static_cast<int>(std::lround(s.size * ppu)));
  FontFace* face = font.Face(s.bold, s.italic);
  return face ? face->Atlas(px) : nullptr;
}

bool IsSpace(uint32_t cp) { return cp == ' ' || cp == '\t'; }

TextLayoutResult LayoutOnce(const std::vector<TextSpan>& spans, const Font& font, const TextLayoutSettings& st,
                            bool emit) {
  TextLayoutResult res;
  float ppu = std::isfinite(st.pixelsPerUnit) && st.pixelsPerUnit > 0 ? st.pixelsPerUnit : 1.0f;
  float spacing = std::isfinite(st.lineSpacing) ? st.lineSpacing : 1.0f;
  std::vector<Char> chars;
  for (size_t si = 0; si < spans.size(); ++si) {
    FontAtlas* atlas = AtlasFor(font, spans[si].style, ppu);
    // A span without an atlas is dropped whole and takes up no room.
    if (!atlas) continue;
    float k = spans[si].style.size / static_cast<float>(atlas->pixelSize());
    bool seen = false;
    for (auto& a : res.atlases) seen = seen || a.first == atlas;
    // The generation is noted before this span's glyphs are looked up, so a change from then on
    // shows as a difference.
    if (!seen) res.atlases.push_back({atlas, atlas->generation()});
    for (uint32_t cp : DecodeUtf8(spans[si].text)) {
      // Skipping this makes a carriage return plus newline count as one break.
      if (cp == '\r') continue;
      float adv = cp == '\n' ? 0.0f : atlas->GetGlyph(cp, false).advance * k;
      chars.push_back({cp, static_cast<int>(si), atlas, k, adv});
    }
  }
  // Metrics of a line with no glyphs: those of the first style (or a default one).
  TextStyle baseStyle = spans.empty() ? TextStyle{} : spans.front().style;
  FontAtlas* baseAtlas = AtlasFor(font, baseStyle, ppu);
  float baseK = baseAtlas ? baseStyle.size / baseAtlas->pixelSize() : 0.0f;

  float maxWidth = st.size.x;
  std::vector<Line> lines;
  auto kern = [&](size_t i) {
    if (i == 0) return 0.0f;
    const Char& a = chars[i - 1];
    const Char& b = chars[i];
    // Pairs from different atlases, or across a line break, have no common kerning.
    if (a.atlas != b.atlas || a.cp == '\n') return 0.0f;
    return a.atlas->Kerning(a.cp, b.cp) * b.k;
  };
  // Closes a line over [begin, end). Trailing spaces are trimmed before measuring, so they do not
  // push centred or right-aligned text aside; height and ascent are the largest found among its
  // characters.
  auto finish = [&](size_t begin, size_t end) {
    Line l;
    l.begin = begin;
    while (end > begin && IsSpace(chars[end - 1].cp)) --end;
    l.end = end;
    float w = 0;
    for (size_t i = begin; i < end; ++i) w += chars[i].advance + (i > begin ? kern(i) : 0.0f);
    l.width = w;
    for (size_t i = begin; i < end; ++i) {
      l.ascent = std::max(l.ascent, chars[i].atlas->ascent() * chars[i].k);
      l.height = std::max(l.height, chars[i].atlas->lineHeight() * chars[i].k);
    }
    // Gives a blank line the height of the first style, so consecutive newlines still leave a gap.
    if (l.height == 0 && baseAtlas) {
      l.ascent = baseAtlas->ascent() * baseK;
      l.height = baseAtlas->lineHeight() * baseK;
    }
    lines.push_back(l);
  };

  size_t lineStart = 0;
  float x = 0;
  size_t lastSpace = SIZE_MAX;  // index of the last space on the current line
  for (size_t i = 0; i < chars.size(); ++i) {
    const Char& c = chars[i];
    if (c.cp == '\n') {
      finish(lineStart, i);
      lineStart = i + 1;
      x = 0;
      lastSpace = SIZE_MAX;
      continue;
    }
    float w = c.advance + (i > lineStart ? kern(i) : 0.0f);
    // Spaces may hang past the edge without causing a break. Requiring i > lineStart puts at least
    // one character on a line, even when the rectangle is narrower than a glyph.
    if (st.wrap && !IsSpace(c.cp) && x + w > maxWidth + 1e-3f && i > lineStart) {
      if (lastSpace != SIZE_MAX && lastSpace > lineStart) {
        // Break at the last space; the word moves down.
        finish(lineStart, lastSpace);
        lineStart = lastSpace + 1;
        while (lineStart < i && IsSpace(chars[lineStart].cp)) ++lineStart;
      } else {
        // One word longer than the line: break it here.
        finish(lineStart, i);
        lineStart = i;
      }
      lastSpace = SIZE_MAX;
      x = 0;
      // Measures again what moved down, up to and including this character. With advances of 10,
      // no kerning and a width of 50, "abc defg" overflows at e; the new line starts at d and x
      // becomes 20.
      for (size_t j = lineStart; j <= i; ++j) x += chars[j].advance + (j > lineStart ? kern(j) : 0.0f);
      continue;
    }
    if (IsSpace(c.cp)) lastSpace = i;
    x += w;
  }
  // Runs even with no characters left, so empty text has one line and a final newline adds a blank
  // one.
  finish(lineStart, chars.size());

  res.lineCount = static_cast<int>(lines.size());
  // Every line but the last is spaced; the last one ends at its own height.
  float total = 0;
  int visible = 0;
  float visibleHeight = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    float h = lines[i].height * (i + 1 < lines.size() ? spacing : 1.0f);
    // Three lines of height 10 at spacing 1.5 end at 10, 25 and 40. A truncating height of 30
    // shows two of them, with a visible height of 25.
    float blockEnd = total + lines[i].height;
    if (!st.truncate || blockEnd <= st.size.y + 1e-3f) {
      visible = static_cast<int>(i) + 1;
      visibleHeight = blockEnd;
    }
    total += h;
    res.width = std::max(res.width, lines[i].width);
  }
  res.height = total;
  // The height includes lines that truncation will hide, so this answers for the whole text.
  res.fits = res.height <= st.size.y + 1e-3f && (st.wrap || res.width <= st.size.x + 1e-3f);
  if (!st.truncate) {
    visible = static_cast<int>(lines.size());
    visibleHeight = res.height;
  }
  res.visibleLines = visible;
  if (!emit) return res;

  float top;
  float vf = VerticalFractionFromTop(st.alignment);
  // The y axis points up, so lines are placed downwards from here. A visible height of 40 centred
  // in 100 starts at 100 - 60 * 0.5 = 70.
  top = st.size.y - (st.size.y - visibleHeight) * vf;
  float hf = HorizontalFraction(st.alignment);
  float y = top;
  for (int li = 0; li < visible; ++li) {
    const Line& l = lines[li];
    float baseline = y - l.ascent;
    float pen = (st.size.x - l.width) * hf;
    for (size_t i = l.begin; i < l.end; ++i) {
      const Char& c = chars[i];
      if (i > l.begin) pen += kern(i);
      // Passing true lets the atlas make the glyph's bitmap, which the measuring lookup did not
      // do.
      Glyph g = c.atlas->GetGlyph(c.cp, true);
      // Glyphs with no area, such as a space, just move the pen.
      if (g.box.width > 0) {
        Rect r{pen + g.box.x * c.k, baseline + g.box.y * c.k, g.box.width * c.k, g.box.height * c.k};
        res.mesh.AddRect(r, g.uv, spans[c.span].style.color, c.atlas->texture(), true);
      }
      pen += c.advance;
    }
    y -= l.height * spacing;
  }
  return res;
}
}  // namespace

TextLayoutResult LayoutText(const std::vector<TextSpan>& spans, const Font& font, const TextLayoutSettings& settings,
                            bool emitGlyphs) {
  TextLayoutResult r = LayoutOnce(spans, font, settings, emitGlyphs);
  // Glyphs made during the pass may have grown an atlas, moving those placed before them.
  for (int tries = 0; emitGlyphs && tries < 3; ++tries) {
    bool moved = false;
    for (auto& [atlas, gen] : r.atlases) moved = moved || atlas->generation() != gen;
    if (!moved) break;
    // The whole pass is repeated because earlier quads hold old coordinates, and it also records
    // the new generations. After three repeats the latest result is returned as it is.
    r = LayoutOnce(spans, font, settings, emitGlyphs);
  }
  return r;
}

}  // namespace furrow
