// Fonts for the interface: TrueType faces rasterised into one alpha atlas per pixel size.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"

namespace furrow {

class Texture2D;
class FontFace;

// One glyph at one pixel size. Pixels, y up, relative to the pen on the baseline.
struct Glyph {
  float advance = 0;
  Rect box;        // where the bitmap goes; empty for blanks
  Rect uv;         // its place in the atlas texture
  bool rasterised = false;
};

// Glyphs of one face at one pixel size, packed into a texture as they are first needed.
class FontAtlas {
 public:
  FontAtlas(FontFace* face, int pixelSize);
  ~FontAtlas();
  int pixelSize() const { return m_size; }
  // Metrics always; the bitmap too unless `rasterise` is false (measuring only).
  const Glyph& GetGlyph(uint32_t codepoint, bool rasterise = true);
  float Kerning(uint32_t left, uint32_t right) const;
  float ascent() const { return m_ascent; }    // above the baseline, pixels
  float descent() const { return m_descent; }  // below the baseline, pixels (positive)
  float lineHeight() const { return m_ascent + m_descent + m_lineGap; }
  const Texture2D* texture() const { return m_texture.get(); }
  // Rises when glyphs already handed out moved in the texture (the atlas grew or restarted).
  uint32_t generation() const { return m_generation; }

 private:
  bool Place(int w, int h, int& x, int& y);
  void Grow();
  FontFace* m_face;
  int m_size;
  float m_scale;
  float m_ascent = 0, m_descent = 0, m_lineGap = 0;
  std::unique_ptr<Texture2D> m_texture;
  std::unordered_map<uint32_t, Glyph> m_glyphs;
  int m_shelfX = 1, m_shelfY = 1, m_shelfH = 0;
  uint32_t m_generation = 0;
};

// One TrueType file.
class FontFace {
 public:
  ~FontFace();
  // Null (and an error in the log) when the file cannot be read or is not a font.
  static std::unique_ptr<FontFace> Load(const std::string& path);
  static std::unique_ptr<FontFace> FromBytes(std::vector<uint8_t> bytes, const std::string& what);
  FontAtlas* Atlas(int pixelSize);
  const std::string& path() const { return m_path; }

 private:
  friend class FontAtlas;
  FontFace() = default;
  struct Impl;
  std::unique_ptr<Impl> m_impl;
  std::string m_path;
  std::map<int, std::unique_ptr<FontAtlas>> m_atlases;
};

// A family by name ("DejaVuSans"): regular, bold, italic and bold italic faces from the font
// folder. Missing styles fall back to the regular face.
class Font {
 public:
  // Null when the name is not a plain file name or the regular face cannot be loaded.
  static std::shared_ptr<Font> Get(const std::string& name);
  // The folder fonts are read from (default: the system's DejaVu folder).
  static void SetDirectory(const std::string& dir);
  static const std::string& Directory();
  FontFace* Face(bool bold, bool italic) const;
  const std::string& name() const { return m_name; }

 private:
  std::string m_name;
  std::unique_ptr<FontFace> m_faces[4];  // regular, bold, italic, bold italic
};

// Decodes UTF-8; malformed bytes become U+FFFD.
std::vector<uint32_t> DecodeUtf8(const std::string& s);

}  // namespace furrow
