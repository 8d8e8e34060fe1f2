// A text in the interface: a real font, nine alignments, wrapping, overflow, best fit and
// rich-text tags (see rich_text.h).
#pragma once

#include <memory>
#include <string>

#include "engine/ui/graphic.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/text_anchor.h"
#include "engine/ui/text_layout.h"

namespace furrow {

class Font;

enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };
enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

class Text : public Graphic, public ILayoutSource {
 public:
  std::string text;
  std::string font = "DejaVuSans";  // a family in the font folder (see Font)
  int fontSize = 14;                // canvas units
  FontStyle fontStyle = FontStyle::Normal;
  float lineSpacing = 1.0f;
  bool supportRichText = true;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  // Best fit: the largest size in [min, max] at which all of the text fits the rectangle.
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;

  // Width of the longest line unwrapped, and height when wrapped at the current width (units).
  float preferredWidth();
  float preferredHeight();
  // The size the last layout used (differs from fontSize under best fit).
  int usedFontSize() const { return m_usedSize; }
  // The styled runs the text is drawn with.
  std::vector<TextSpan> Spans(int size) const;
  // The full layout for the element's current rectangle (and screen scale).
  const TextLayoutResult& Layout(float pixelsPerUnit);

  void CalculateLayoutSizes(int axis, LayoutSizes& io) override;

 protected:
  void PopulateMesh(UiMesh& mesh, const Rect& rect, float pixelsPerUnit) override;

 private:
  std::shared_ptr<Font> ResolveFont();
  TextLayoutSettings Settings(Vector2 size, float ppu) const;
  struct Key {
    std::string text, font;
    int fontSize, style, alignment, hOverflow, vOverflow, minSize, maxSize;
    bool rich, bestFit;
    float lineSpacing, ppu;
    Vector2 size;
    Color color;
    bool operator==(const Key&) const = default;
  };
  Key MakeKey(Vector2 size, float ppu) const;
  std::shared_ptr<Font> m_font;
  std::string m_fontName;
  bool m_haveLayout = false;
  Key m_key{};
  TextLayoutResult m_layout;
  int m_usedSize = 0;
};

}  // namespace furrow
