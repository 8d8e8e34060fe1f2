/*
 * Loads TrueType files through stb_truetype and packs glyph bitmaps into textures. Font::Get finds
 * a family's files and caches it, Face picks a style, and Atlas makes one FontAtlas per pixel size
 * on demand. GetGlyph then measures or draws a glyph, asking Place for room and calling Grow when
 * there is none. Grow raises the generation, after which texture coordinates taken earlier no
 * longer hold.
 */
#include "engine/ui/font.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <unordered_set>

#include "engine/core/log.h"
#include "engine/render/texture.h"

#ifndef FURROW_FONT_DIR
#define FURROW_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace furrow {

namespace {
constexpr int kStartSize = 256;
constexpr int kMaxSize = 2048;
constexpr int kPad = 1;

std::string& FontDir() {
  static std::string d = FURROW_FONT_DIR;
  return d;
}

// Rejecting dots and slashes keeps the name from leading out of the font folder.
bool PlainName(const std::string& n) {
  if (n.empty() || n.size() > 64) return false;
  for (char c : n)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
  return true;
}

bool FileExists(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  return f.good();
}
}  // namespace

struct FontFace::Impl {
  std::vector<uint8_t> bytes;
  stbtt_fontinfo info;
};

FontFace::~FontFace() = default;

std::unique_ptr<FontFace> FontFace::FromBytes(std::vector<uint8_t> bytes, const std::string& what) {
  auto impl = std::make_unique<Impl>();
  // The bytes move in before stbtt_InitFont because the font info keeps a pointer into them, so
  // both must live equally long.
  impl->bytes = std::move(bytes);
  int offset = impl->bytes.size() >= 12 ? stbtt_GetFontOffsetForIndex(impl->bytes.data(), 0) : -1;
  if (offset < 0 || !stbtt_InitFont(&impl->info, impl->bytes.data(), offset)) {
    Log::Error("font " + what + ": not a TrueType font");
    return nullptr;
  }
  std::unique_ptr<FontFace> f(new FontFace());
  f->m_impl = std::move(impl);
  f->m_path = what;
  return f;
}

std::unique_ptr<FontFace> FontFace::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::Error("font " + path + ": cannot be read");
    return nullptr;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return FromBytes(std::move(bytes), path);
}

FontAtlas* FontFace::Atlas(int pixelSize) {
  // Sizes outside 1 to 512 share the atlas of the nearest limit.
  pixelSize = std::clamp(pixelSize, 1, 512);
  auto& a = m_atlases[pixelSize];
  if (!a) a = std::make_unique<FontAtlas>(this, pixelSize);
  return a.get();
}

// ---------------------------------------------------------------- atlas

FontAtlas::FontAtlas(FontFace* face, int pixelSize) : m_face(face), m_size(pixelSize) {
  const stbtt_fontinfo& info = face->m_impl->info;
  m_scale = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(pixelSize));
  int asc, desc, gap;
  stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
  m_ascent = asc * m_scale;
  // stb_truetype gives the descent as a negative number below the baseline; it is stored positive.
  m_descent = -desc * m_scale;
  m_lineGap = gap * m_scale;
  // Starts about eight glyphs wide, within limits: size 12 stays at 256, size 48 needs 384 and
  // gets 512. The width is final, as Grow only adds height.
  int side = kStartSize;
  while (side < pixelSize * 8 && side < kMaxSize) side *= 2;
  m_texture = std::make_unique<Texture2D>(side, side, Color(1, 1, 1, 0));
  m_texture->filterMode = FilterMode::Bilinear;
  m_texture->wrapMode = WrapMode::Clamp;
}

FontAtlas::~FontAtlas() = default;

// Fills shelves from left to right, each as tall as its tallest glyph. In a 256 wide texture with
// the shelf at 240, a glyph 20 wide needs 261, so it opens a new shelf above.
bool FontAtlas::Place(int w, int h, int& x, int& y) {
  int tw = m_texture->width(), th = m_texture->height();
  if (w + 2 * kPad > tw) return false;
  if (m_shelfX + w + kPad > tw) {
    m_shelfY += m_shelfH + kPad;
    m_shelfX = kPad;
    m_shelfH = 0;
  }
  if (m_shelfY + h + kPad > th) return false;
  x = m_shelfX;
  y = m_shelfY;
  m_shelfX += w + kPad;
  m_shelfH = std::max(m_shelfH, h);
  return true;
}

void FontAtlas::Grow() {
  int tw = m_texture->width(), th = m_texture->height();
  if (th < kMaxSize) {
    // Twice as tall: rows keep their place (row 0 is the bottom), texture coordinates change.
    std::vector<uint8_t> old = m_texture->Raw();
    m_texture->Resize(tw, th * 2);
    auto& raw = m_texture->RawMutable();
    for (size_t i = 0; i < raw.size(); i += 4) {
      raw[i] = raw[i + 1] = raw[i + 2] = 255;
      raw[i + 3] = 0;
    }
    // The width is unchanged, so the old pixels are exactly the first half of the new buffer.
    std::copy(old.begin(), old.end(), raw.begin());
    float k = 0.5f;
    // The pixels stay put while the height doubles: row 100 of 256 is 0.390625, and of 512 it is
    // 0.1953125.
    for (auto& [cp, g] : m_glyphs) {
      g.uv.y *= k;
      g.uv.height *= k;
    }
  } else {
    // Full: start again; texts notice the generation and lay themselves out anew.
    auto& raw = m_texture->RawMutable();
    for (size_t i = 3; i < raw.size(); i += 4) raw[i] = 0;
    // This also ends the life of every Glyph reference handed out so far.
    m_glyphs.clear();
    m_shelfX = m_shelfY = kPad;
    m_shelfH = 0;
  }
  ++m_generation;
  m_texture->Apply();
}

const Glyph& FontAtlas::GetGlyph(uint32_t cp, bool rasterise) {
  auto it = m_glyphs.find(cp);
  // A glyph that was only measured is built again once its bitmap is wanted.
  if (it != m_glyphs.end() && (it->second.rasterised || !rasterise)) return it->second;
  const stbtt_fontinfo& info = m_face->m_impl->info;
  int index = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
  Glyph g;
  int adv, lsb;
  stbtt_GetGlyphHMetrics(&info, index, &adv, &lsb);
  g.advance = adv * m_scale;
  int x0, y0, x1, y1;
  stbtt_GetGlyphBitmapBox(&info, index, m_scale, m_scale, &x0, &y0, &x1, &y1);
  int w = x1 - x0, h = y1 - y0;
  bool visible = w > 0 && h > 0 && !stbtt_IsGlyphEmpty(&info, index);
  // stb_truetype boxes have y down, so the bottom edge is -y1: y0 = -10 and y1 = 3 give a box from
  // -3 with height 13.
  if (visible) g.box = {static_cast<float>(x0), static_cast<float>(-y1), static_cast<float>(w), static_cast<float>(h)};
  if (visible && rasterise) {
    int px = 0, py = 0;
    bool placed = Place(w, h, px, py);
    // Each round doubles the height or, at the limit, empties the atlas, so a retry can succeed.
    // The count stops the loop for a glyph that never fits.
    for (int tries = 0; !placed && tries < 8; ++tries) {
      Grow();
      placed = Place(w, h, px, py);
    }
    if (placed) {
      std::vector<uint8_t> bmp(static_cast<size_t>(w) * h);
      stbtt_MakeGlyphBitmap(&info, bmp.data(), w, h, w, m_scale, m_scale, index);
      int tw = m_texture->width(), th = m_texture->height();
      auto& raw = m_texture->RawMutable();
      // The bitmap's first row is its top; the texture's row 0 is its bottom.
      for (int r = 0; r < h; ++r) {
        size_t ty = static_cast<size_t>(py + (h - 1 - r));
        for (int c = 0; c < w; ++c) raw[(ty * tw + px + c) * 4 + 3] = bmp[static_cast<size_t>(r) * w + c];
      }
      m_texture->Apply();
      g.uv = {static_cast<float>(px) / tw, static_cast<float>(py) / th, static_cast<float>(w) / tw,
              static_cast<float>(h) / th};
    }
  }
  // Blanks count as done even when only measured, as they have no bitmap to draw.
  g.rasterised = rasterise || !visible;
  Glyph& slot = m_glyphs[cp];
  slot = g;
  return slot;
}

float FontAtlas::Kerning(uint32_t left, uint32_t right) const {
  return stbtt_GetCodepointKernAdvance(&m_face->m_impl->info, static_cast<int>(left), static_cast<int>(right)) * m_scale;
}

// ---------------------------------------------------------------- families

void Font::SetDirectory(const std::string& dir) { FontDir() = dir; }
const std::string& Font::Directory() { return FontDir(); }

std::shared_ptr<Font> Font::Get(const std::string& name) {
  static std::map<std::string, std::shared_ptr<Font>> cache;
  static std::unordered_set<std::string> reported;
  // The folder is part of the key, so a family cached from one folder is not returned after
  // SetDirectory names another.
  std::string key = FontDir() + "/" + name;
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  if (!PlainName(name)) {
    // Failures are not cached and the files are looked for again on each call; `reported` keeps
    // this message to one per key.
    if (reported.insert(key).second) Log::Error("font name \"" + name + "\" is not a plain file name");
    return nullptr;
  }
  std::string base = FontDir() + "/" + name;
  auto regular = FileExists(base + ".ttf") ? FontFace::Load(base + ".ttf") : nullptr;
  if (!regular) {
    if (reported.insert(key).second) Log::Error("font \"" + name + "\" not found in " + FontDir());
    return nullptr;
  }
  auto f = std::make_shared<Font>();
  f->m_name = name;
  f->m_faces[0] = std::move(regular);
  // Rows follow the index used by Face: 1 for bold, 2 for italic, 3 for both. The first spelling
  // that loads wins.
  const char* suffixes[4][2] = {{"", ""}, {"-Bold", "-Bold"}, {"-Oblique", "-Italic"}, {"-BoldOblique", "-BoldItalic"}};
  for (int i = 1; i < 4; ++i)
    for (const char* s : suffixes[i]) {
      std::string p = base + s + ".ttf";
      if (FileExists(p)) {
        f->m_faces[i] = FontFace::Load(p);
        if (f->m_faces[i]) break;
      }
    }
  cache[key] = f;
  return f;
}

FontFace* Font::Face(bool bold, bool italic) const {
  int i = (bold ? 1 : 0) + (italic ? 2 : 0);
  if (m_faces[i]) return m_faces[i].get();
  // Bold italic tries bold before regular, so the weight is kept when only the slant is missing.
  if (italic && bold && m_faces[1]) return m_faces[1].get();
  return m_faces[0].get();
}

std::vector<uint32_t> DecodeUtf8(const std::string& s) {
  std::vector<uint32_t> out;
  // Each byte yields at most one code point, so this is enough room.
  out.reserve(s.size());
  size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp;
    int extra;
    if (c < 0x80) {
      cp = c;
      extra = 0;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= n || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      // Each continuation byte adds six bits: C3 A9 starts as 3, then 3 * 64 + 41 = 233, which is
      // U+00E9.
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Skips only the lead byte, so a valid character after it survives: E2 41 gives U+FFFD and
      // then "A".
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

}  // namespace furrow
