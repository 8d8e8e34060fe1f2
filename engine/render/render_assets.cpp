#include "engine/render/render_assets.h"

#include <map>

#include "engine/render/render_assets_internal.h"

namespace furrow {

namespace detail {
RenderAssetTables& Assets() {
  static RenderAssetTables t;
  return t;
}
}  // namespace detail

namespace RenderAssets {

using detail::Assets;

void AddMaterial(const std::string& name, std::shared_ptr<Material> m) {
  if (m && m->name.empty()) m->name = name;
  Assets().materials[name] = std::move(m);
}
std::shared_ptr<Material> FindMaterial(const std::string& name) {
  auto it = Assets().materials.find(name);
  return it == Assets().materials.end() ? nullptr : it->second;
}
void AddMesh(const std::string& name, std::shared_ptr<Mesh> m) {
  if (m && m->name.empty()) m->name = name;
  Assets().meshes[name] = std::move(m);
}
std::shared_ptr<Mesh> FindMesh(const std::string& name) {
  auto it = Assets().meshes.find(name);
  return it == Assets().meshes.end() ? nullptr : it->second;
}
void AddTexture(const std::string& name, std::shared_ptr<Texture2D> t) {
  Assets().textureNames[t.get()] = name;
  Assets().textures[name] = std::move(t);
}
std::shared_ptr<Texture2D> FindTexture(const std::string& name) {
  auto it = Assets().textures.find(name);
  return it == Assets().textures.end() ? nullptr : it->second;
}
void AddRenderTexture(const std::string& name, std::shared_ptr<RenderTexture> t) {
  Assets().textureNames[t.get()] = name;
  Assets().renderTextures[name] = std::move(t);
}
std::shared_ptr<RenderTexture> FindRenderTexture(const std::string& name) {
  auto it = Assets().renderTextures.find(name);
  return it == Assets().renderTextures.end() ? nullptr : it->second;
}
void AddSprite(const std::string& name, std::shared_ptr<Sprite> s) {
  if (s && s->name.empty()) s->name = name;
  Assets().sprites[name] = std::move(s);
}
std::shared_ptr<Sprite> FindSprite(const std::string& name) {
  auto it = Assets().sprites.find(name);
  return it == Assets().sprites.end() ? nullptr : it->second;
}

void Clear() {
  auto& a = Assets();
  std::string root = a.contentRoot;
  a = detail::RenderAssetTables{};
  a.contentRoot = root;
}

void SetContentRoot(const std::string& dir) { Assets().contentRoot = dir; }
const std::string& ContentRoot() { return Assets().contentRoot; }

}  // namespace RenderAssets

}  // namespace furrow
