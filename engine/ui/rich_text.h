// Rich-text tags in interface texts: <color=#rrggbb> / <color=#rrggbbaa> / <color=red>,
// <b>, <i> and <size=N>, each closed by its </tag>, nesting freely.
//
// Rules: a tag that is not one of these (or has a bad value) stays in the text as typed; a
// closing tag with nothing open stays as typed; a tag left open runs to the end of the text.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"

namespace furrow {

struct TextStyle {
  Color color = Color::white();
  bool bold = false;
  bool italic = false;
  float size = 14;  // canvas units
  bool operator==(const TextStyle& o) const = default;
};

struct TextSpan {
  std::string text;  // UTF-8, tags removed
  TextStyle style;
};

// Splits `text` into runs of one style each (neighbours of the same style are merged).
std::vector<TextSpan> ParseRichText(const std::string& text, const TextStyle& base);
// The text with the recognised tags removed.
std::string StripRichText(const std::string& text);
// "#rrggbb", "#rrggbbaa" or a colour name (red, green, lime, orange...; case ignored).
bool ParseRichColor(const std::string& value, Color& out);

}  // namespace furrow
