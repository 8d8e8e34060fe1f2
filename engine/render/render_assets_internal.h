// The tables behind RenderAssets, shared with the content codecs (internal).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace furrow {

namespace detail {
struct RenderAssetTables {
  std::map<std::string, std::shared_ptr<Material>> materials;
  std::map<std::string, std::shared_ptr<Mesh>> meshes;
  std::map<std::string, std::shared_ptr<Texture2D>> textures;
  std::map<std::string, std::shared_ptr<RenderTexture>> renderTextures;
  std::map<std::string, std::shared_ptr<Sprite>> sprites;
  // Shapes and generated textures by their spec text, so equal specs share one asset.
  std::unordered_map<std::string, std::shared_ptr<Mesh>> shapeCache;
  std::unordered_map<std::string, std::shared_ptr<Texture2D>> textureCache;
  std::unordered_map<const Texture*, std::string> textureNames;  // name or spec text
  std::string contentRoot = "content";
  // Textures and sprites drawn when first asked for: each name to the routine that adds it
  // (a routine may add several, and is dropped once it has run).
  std::map<std::string, std::shared_ptr<std::function<void()>>> makers;
};
RenderAssetTables& Assets();
}  // namespace detail

}  // namespace furrow
