/*
 * Turns tagged text into runs of one style each and resolves the colour values in it. Run walks
 * the text once: Tag consumes a bracket pair it recognises by changing the open-tag state, and
 * Emit appends the remaining characters under the style Current derives from that state.
 * StripRichText joins the runs of the same parser, so it drops exactly the tags ParseRichText
 * applies.
 */
#include "engine/ui/rich_text.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace furrow {

namespace {
// rgba holds red in the top byte and alpha in the lowest, so 0x00ffffff is opaque cyan.
struct Named {
  const char* name;
  uint32_t rgba;
};
// The colour names the interface understands, as the usual rich-text set defines them.
constexpr Named kNames[] = {
    {"aqua", 0x00ffffff},  {"black", 0x000000ff},    {"blue", 0x0000ffff},    {"brown", 0xa52a2aff},
    {"cyan", 0x00ffffff},  {"darkblue", 0x0000a0ff}, {"fuchsia", 0xff00ffff}, {"green", 0x008000ff},
    {"grey", 0x808080ff},  {"gray", 0x808080ff},     {"lightblue", 0xadd8e6ff}, {"lime", 0x00ff00ff},
    {"magenta", 0xff00ffff}, {"maroon", 0x800000ff}, {"navy", 0x000080ff},    {"olive", 0x808000ff},
    {"orange", 0xffa500ff}, {"purple", 0x800080ff},  {"red", 0xff0000ff},     {"silver", 0xc0c0c0ff},
    {"teal", 0x008080ff},  {"white", 0xffffffff},    {"yellow", 0xffff00ff},
};

std::string Lower(std::string s) {
  // The cast matters because tolower is undefined for negative char values, which UTF-8 bytes can
  // be.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Unquote(const std::string& v) {
  // The length check keeps a lone quote from matching itself as both ends.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
  return v;
}

bool ParseSize(const std::string& v, float& out) {
  if (v.empty()) return false;
  char* end = nullptr;
  float f = std::strtof(v.c_str(), &end);
  // Takes sizes above 0 up to 1000; the end check refuses trailing characters, so 12px fails and
  // its tag stays in the text.
  if (end == v.c_str() || *end != '\0' || !std::isfinite(f) || f <= 0 || f > 1000) return false;
  out = f;
  return true;
}

enum class Kind { Color, Bold, Italic, Size };

class Parser {
 public:
  Parser(const TextStyle& base) : m_base(base) {}

  std::vector<TextSpan> Run(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
      char c = text[i];
      if (c == '<') {
        size_t close = text.find('>', i + 1);
        if (close != std::string::npos && Tag(text.substr(i + 1, close - i - 1))) {
          i = close + 1;
          continue;
        }
      }
      // After a refused tag only the bracket is emitted and scanning resumes right behind it, so
      // with two opening brackets before a b the first is text and the second still starts a bold
      // tag.
      Emit(c);
      ++i;
    }
    return std::move(m_out);
  }

 private:
  // The innermost open colour or size wins. Bold and italic are counted, so closing a nested pair
  // leaves the outer one in force; tags can add them to the base style but not take them away.
  TextStyle Current() const {
    TextStyle s = m_base;
    if (!m_colors.empty()) s.color = m_colors.back();
    if (!m_sizes.empty()) s.size = m_sizes.back();
    if (m_bold > 0) s.bold = true;
    if (m_italic > 0) s.italic = true;
    return s;
  }

  void Emit(char c) {
    TextStyle s = Current();
    // A run starts with its first character, so a tag pair around nothing leaves no empty run.
    if (m_out.empty() || !(m_out.back().style == s)) m_out.push_back({std::string(), s});
    m_out.back().text += c;
  }

  // True when `body` (between the brackets) is a tag this parser applies.
  bool Tag(const std::string& body) {
    if (body.empty()) return false;
    bool closing = body[0] == '/';
    std::string rest = closing ? body.substr(1) : body;
    std::string name = rest, value;
    size_t eq = rest.find('=');
    if (eq != std::string::npos) {
      name = rest.substr(0, eq);
      value = Unquote(rest.substr(eq + 1));
    }
    name = Lower(name);
    // Each kind closes on its own, so tags may overlap: with b, i, x, /b, y, /i in that order, y
    // is italic only.
    if (closing) {
      if (eq != std::string::npos) return false;
      if (name == "color") return Pop(m_colors);
      if (name == "size") return Pop(m_sizes);
      if (name == "b") return Dec(m_bold);
      if (name == "i") return Dec(m_italic);
      return false;
    }
    if (name == "color") {
      Color col;
      if (eq == std::string::npos || !ParseRichColor(value, col)) return false;
      m_colors.push_back(col);
      return true;
    }
    if (name == "size") {
      float f;
      if (eq == std::string::npos || !ParseSize(value, f)) return false;
      m_sizes.push_back(f);
      return true;
    }
    if (eq != std::string::npos) return false;
    if (name == "b") {
      ++m_bold;
      return true;
    }
    if (name == "i") {
      ++m_italic;
      return true;
    }
    return false;
  }

  template <class V>
  static bool Pop(V& v) {
    if (v.empty()) return false;
    v.pop_back();
    return true;
  }
  static bool Dec(int& n) {
    if (n == 0) return false;
    --n;
    return true;
  }

  TextStyle m_base;
  std::vector<Color> m_colors;
  std::vector<float> m_sizes;
  int m_bold = 0, m_italic = 0;
  std::vector<TextSpan> m_out;
};
}  // namespace

bool ParseRichColor(const std::string& value, Color& out) {
  if (!value.empty() && value[0] == '#') return Color::FromHex(value, out);
  std::string n = Lower(value);
  for (const Named& c : kNames)
    if (n == c.name) {
      // For example orange, 0xffa500ff, becomes 1, 165/255 (about 0.647), 0 and 1.
      out = {((c.rgba >> 24) & 0xff) / 255.0f, ((c.rgba >> 16) & 0xff) / 255.0f, ((c.rgba >> 8) & 0xff) / 255.0f,
             (c.rgba & 0xff) / 255.0f};
      return true;
    }
  return false;
}

std::vector<TextSpan> ParseRichText(const std::string& text, const TextStyle& base) { return Parser(base).Run(text); }

std::string StripRichText(const std::string& text) {
  std::string out;
  for (const TextSpan& s : ParseRichText(text, TextStyle{})) out += s.text;
  return out;
}

}  // namespace furrow
