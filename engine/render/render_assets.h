// Named render assets (materials, meshes, textures, sprites, render textures) that content
// refers to by name, so many objects share one material (and draw in one batch) and a
// minimap camera and the image showing its picture share one render texture.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace furrow {

namespace RenderAssets {
void AddMaterial(const std::string& name, std::shared_ptr<Material> m);
std::shared_ptr<Material> FindMaterial(const std::string& name);
void AddMesh(const std::string& name, std::shared_ptr<Mesh> m);
std::shared_ptr<Mesh> FindMesh(const std::string& name);
void AddTexture(const std::string& name, std::shared_ptr<Texture2D> t);
std::shared_ptr<Texture2D> FindTexture(const std::string& name);
void AddRenderTexture(const std::string& name, std::shared_ptr<RenderTexture> t);
std::shared_ptr<RenderTexture> FindRenderTexture(const std::string& name);
void AddSprite(const std::string& name, std::shared_ptr<Sprite> s);
std::shared_ptr<Sprite> FindSprite(const std::string& name);
// Textures and sprites made when first asked for: `make` adds the named ones (with AddTexture
// and AddSprite) the first time FindTexture or FindSprite asks for any of `names`.
void AddLazy(const std::vector<std::string>& names, std::function<void()> make);
// Whether a texture or sprite of that name is there or waits to be made.
bool Known(const std::string& name);
// Drops every named asset and the caches of shapes and generated textures.
void Clear();

// Folder that content's image files ({"file": "textures/x.png"}) are relative to.
void SetContentRoot(const std::string& dir);
const std::string& ContentRoot();
}  // namespace RenderAssets

}  // namespace furrow
