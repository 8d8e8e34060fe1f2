// How render assets read from and write to content JSON (fields of type shared_ptr<Mesh>,
// <Material>, <Texture>, <Texture2D>, <RenderTexture> and <Sprite>). Copies of templates
// share the assets, as instances of one prefab share its materials.
//
//   mesh:      "Name" | {"shape": "box", "size": [x, y, z], "color": c}
//              | {"shape": "cylinder" | "cone", "radius", "height", "segments", "caps"}
//              | {"shape": "sphere", "radius", "segments", "rings"}
//              | {"shape": "plane", "width", "depth", "columns", "rows"} | {"shape": "quad", "width", "height"}
//   texture:   "Name" | {"procedural": "grass" | "soil" | "checker" | "gradient" | "cloudy" | "planks"
//              | "shingles" | "gravel" | "softDot" | a kind added by AddTextureGenerator, "size",
//              "seed", "colors": [..], "width", "height", "cells", "count"}
//              | {"file": "textures/a.png"} (relative to the content folder), with "filter", "wrap"
//   material:  "Name" | {"name", "color", "texture", "textureScale", "textureOffset", "shading",
//              "blend", "vertexColors", "splat": [{"color", "texture"}..4], "alphaCutoff",
//              "smoothness", "emission", "doubleSided", "fog", "renderQueue"}
//              (a named definition is registered, or updates the material of that name)
//   sprite:    "Name" | {"texture", "rect": [x, y, w, h], "pivot": [x, y], "border", "name"}
//   render texture: "Name" | {"name", "width", "height"}
// Identical shape and procedural-texture specs give the same shared asset.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/codec.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace furrow {

// The parameters of a {"procedural": kind, ...} texture as a generator sees them: the common
// ones read, the rest read on request with a default and a range (out of range is a load
// error naming the key).
struct ProceduralTexture {
  const Json& spec;
  LoadContext& ctx;
  int size = 128;
  uint32_t seed = 1;
  std::vector<Color> colors;
  int Int(const char* key, int def, int lo, int hi) const;
  Color ColorAt(size_t i, const Color& def) const { return i < colors.size() ? colors[i] : def; }
};
using TextureGenerator = std::function<std::shared_ptr<Texture2D>(const ProceduralTexture&)>;
// Makes `kind` a procedural texture content can name; a kind added again replaces the old one.
// The engine's own kinds are listed above.
void AddTextureGenerator(const std::string& kind, TextureGenerator make);

std::shared_ptr<Mesh> ReadMeshSpec(const Json& j, LoadContext& ctx);
std::shared_ptr<Texture2D> ReadTextureSpec(const Json& j, LoadContext& ctx);
std::shared_ptr<Material> ReadMaterialSpec(const Json& j, LoadContext& ctx);
std::shared_ptr<Sprite> ReadSpriteSpec(const Json& j, LoadContext& ctx);
std::shared_ptr<RenderTexture> ReadRenderTextureSpec(const Json& j, LoadContext& ctx);
Json WriteMeshSpec(const Mesh* m);
Json WriteMaterialSpec(const Material* m);
Json WriteTextureSpec(const Texture* t);
Json WriteSpriteSpec(const Sprite* s);

template <> struct JsonCodec<std::shared_ptr<Mesh>> {
  static void Read(std::shared_ptr<Mesh>& v, const Json& j, LoadContext& ctx) { v = ReadMeshSpec(j, ctx); }
  static Json Write(const std::shared_ptr<Mesh>& v, SaveContext&) { return WriteMeshSpec(v.get()); }
  static void Copy(std::shared_ptr<Mesh>& d, const std::shared_ptr<Mesh>& s, CopyContext&) { d = s; }
};
template <> struct JsonCodec<std::shared_ptr<Material>> {
  static void Read(std::shared_ptr<Material>& v, const Json& j, LoadContext& ctx) { v = ReadMaterialSpec(j, ctx); }
  static Json Write(const std::shared_ptr<Material>& v, SaveContext&) { return WriteMaterialSpec(v.get()); }
  static void Copy(std::shared_ptr<Material>& d, const std::shared_ptr<Material>& s, CopyContext&) { d = s; }
};
template <> struct JsonCodec<std::shared_ptr<Texture2D>> {
  static void Read(std::shared_ptr<Texture2D>& v, const Json& j, LoadContext& ctx) { v = ReadTextureSpec(j, ctx); }
  static Json Write(const std::shared_ptr<Texture2D>& v, SaveContext&) { return WriteTextureSpec(v.get()); }
  static void Copy(std::shared_ptr<Texture2D>& d, const std::shared_ptr<Texture2D>& s, CopyContext&) { d = s; }
};
template <> struct JsonCodec<std::shared_ptr<Texture>> {
  static void Read(std::shared_ptr<Texture>& v, const Json& j, LoadContext& ctx);
  static Json Write(const std::shared_ptr<Texture>& v, SaveContext&) { return WriteTextureSpec(v.get()); }
  static void Copy(std::shared_ptr<Texture>& d, const std::shared_ptr<Texture>& s, CopyContext&) { d = s; }
};
template <> struct JsonCodec<std::shared_ptr<RenderTexture>> {
  static void Read(std::shared_ptr<RenderTexture>& v, const Json& j, LoadContext& ctx) {
    v = ReadRenderTextureSpec(j, ctx);
  }
  static Json Write(const std::shared_ptr<RenderTexture>& v, SaveContext&) { return WriteTextureSpec(v.get()); }
  static void Copy(std::shared_ptr<RenderTexture>& d, const std::shared_ptr<RenderTexture>& s, CopyContext&) { d = s; }
};
template <> struct JsonCodec<std::shared_ptr<Sprite>> {
  static void Read(std::shared_ptr<Sprite>& v, const Json& j, LoadContext& ctx) { v = ReadSpriteSpec(j, ctx); }
  static Json Write(const std::shared_ptr<Sprite>& v, SaveContext&) { return WriteSpriteSpec(v.get()); }
  static void Copy(std::shared_ptr<Sprite>& d, const std::shared_ptr<Sprite>& s, CopyContext&) { d = s; }
};

}  // namespace furrow
