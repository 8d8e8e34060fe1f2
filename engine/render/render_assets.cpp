/*
 * Keeps the named render assets in one set of tables that the whole program shares, and makes some
 * textures and sprites on demand. Adding under a name that is taken replaces the table's entry,
 * while holders of the old asset keep it alive through their shared_ptr. FindTexture and
 * FindSprite run a waiting routine on a miss and then look again; the other finders just look. The
 * tables have no lock, so callers must not use them from several threads at once.
 */
#include "engine/render/render_assets.h"

#include <iterator>
#include <map>

#include "engine/render/render_assets_internal.h"

namespace furrow {

namespace detail {
RenderAssetTables& Assets() {
  // Built on the first call, so the tables are ready even when a static initialiser elsewhere adds
  // an asset.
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
  // The pointer must be noted before the next line moves t away, after which t.get() would be
  // null.
  Assets().textureNames[t.get()] = name;
  Assets().textures[name] = std::move(t);
}
namespace {
// Runs the routine that makes `name`, if one waits for it.
void MakeIfWaiting(const std::string& name) {
  auto& makers = Assets().makers;
  auto it = makers.find(name);
  if (it == makers.end()) return;
  // This copy keeps the routine alive while its entries are erased. All names that share it go
  // before it runs, so a routine that looks up one of its own names gets a plain miss and does not
  // start itself again.
  std::shared_ptr<std::function<void()>> make = it->second;
  for (auto m = makers.begin(); m != makers.end();) m = m->second == make ? makers.erase(m) : std::next(m);
  (*make)();
}
}  // namespace

void AddLazy(const std::vector<std::string>& names, std::function<void()> make) {
  auto shared = std::make_shared<std::function<void()>>(std::move(make));
  for (const std::string& n : names) Assets().makers[n] = shared;
}
bool Known(const std::string& name) {
  const auto& a = Assets();
  return a.textures.count(name) || a.sprites.count(name) || a.makers.count(name);
}

std::shared_ptr<Texture2D> FindTexture(const std::string& name) {
  auto it = Assets().textures.find(name);
  if (it != Assets().textures.end()) return it->second;
  MakeIfWaiting(name);
  // The routine may have added the texture under this name or not, so a second miss gives null.
  it = Assets().textures.find(name);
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
  if (it != Assets().sprites.end()) return it->second;
  MakeIfWaiting(name);
  it = Assets().sprites.find(name);
  return it == Assets().sprites.end() ? nullptr : it->second;
}

void Clear() {
  auto& a = Assets();
  // The root is a setting, not an asset: it is carried over the reset, which would otherwise put
  // it back to "content".
  std::string root = a.contentRoot;
  a = detail::RenderAssetTables{};
  a.contentRoot = root;
}

void SetContentRoot(const std::string& dir) { Assets().contentRoot = dir; }
const std::string& ContentRoot() { return Assets().contentRoot; }

}  // namespace RenderAssets

}  // namespace furrow
