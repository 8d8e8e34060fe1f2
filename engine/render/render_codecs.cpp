/*
 * Translates between JSON and meshes, textures, render textures, materials and sprites. In the
 * Read functions null gives no asset, a string looks up a named one, and an object describes one
 * to build; materials and sprites read their textures through the same functions. Mesh and texture
 * objects are cached by their JSON text, while named render textures, materials and sprites are
 * updated in place so that their holders see the change. The Write functions prefer a name and
 * otherwise write a description. Bad input goes to LoadContext::Fail, and the code after such a
 * call counts on it not returning.
 */
#include "engine/render/render_codecs.h"

#include <algorithm>
#include <initializer_list>

#include "engine/core/number_text.h"
#include "engine/render/mesh_gen.h"
#include "engine/render/render_assets.h"
#include "engine/render/render_assets_internal.h"
#include "engine/render/texture_gen.h"

namespace furrow {

namespace {

using detail::Assets;

// Turns a misspelt key into an error at that key's own path, where it would otherwise be ignored
// and the default used unnoticed. The value must be an object, since other JSON values have no
// keys to iterate, so callers check that first.
void CheckKeys(const Json& j, std::initializer_list<const char*> allowed, LoadContext& ctx) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool ok = false;
    for (const char* a : allowed) ok = ok || it.key() == a;
    if (!ok) {
      LoadContext::PathScope p(ctx, it.key());
      std::string list;
      for (const char* a : allowed) {
        if (!list.empty()) list += ", ";
        list += a;
      }
      ctx.Fail(std::string("unknown key (expected one of ") + list + ")");
    }
  }
}

// Both ends of the range are allowed. A missing key returns def without a range check, so a
// default may lie outside the range.
float Num(const Json& j, const char* key, float def, LoadContext& ctx, float lo = -3.4e38f, float hi = 3.4e38f) {
  if (!j.contains(key)) return def;
  LoadContext::PathScope p(ctx, key);
  float v = ReadFloat(j[key], ctx);
  if (v < lo || v > hi) ctx.Fail(std::string("expected a number from ") + FormatFloat(lo) + " to " + FormatFloat(hi));
  return v;
}

int Int(const Json& j, const char* key, int def, LoadContext& ctx, int lo, int hi) {
  if (!j.contains(key)) return def;
  LoadContext::PathScope p(ctx, key);
  int v = ReadInt(j[key], ctx);
  if (v < lo || v > hi) ctx.Fail(std::string("expected an integer from ") + std::to_string(lo) + " to " + std::to_string(hi));
  return v;
}

bool Bool(const Json& j, const char* key, bool def, LoadContext& ctx) {
  if (!j.contains(key)) return def;
  LoadContext::PathScope p(ctx, key);
  bool v = def;
  JsonCodec<bool>::Read(v, j[key], ctx);
  return v;
}

// The value starts out as def, so whatever the codec does not write keeps the default. Unlike Num
// and Int this checks no range; a caller that needs limits tests the result itself, as the box
// size does.
template <class T>
T Val(const Json& j, const char* key, T def, LoadContext& ctx) {
  if (!j.contains(key)) return def;
  LoadContext::PathScope p(ctx, key);
  T v = def;
  JsonCodec<T>::Read(v, j[key], ctx);
  return v;
}

std::string Str(const Json& j, const char* key, const std::string& def, LoadContext& ctx) {
  return Val<std::string>(j, key, def, ctx);
}

// Names are matched exactly, including case. The list for the error message grows during the
// search, so it holds all the names once none has matched.
template <class E>
E Choice(const Json& j, const char* key, E def, std::initializer_list<std::pair<const char*, E>> names,
         LoadContext& ctx) {
  if (!j.contains(key)) return def;
  LoadContext::PathScope p(ctx, key);
  if (!j[key].is_string()) ctx.Fail("expected a name");
  std::string s = j[key].get<std::string>();
  std::string list;
  for (auto& [n, v] : names) {
    if (s == n) return v;
    if (!list.empty()) list += ", ";
    list += n;
  }
  ctx.Fail(std::string("expected one of ") + list);
}

// A relative path inside the content folder; anything that could reach outside is refused.
std::string SafeContentPath(const std::string& rel, LoadContext& ctx) {
  if (rel.empty() || rel[0] == '/' || rel[0] == '\\' || rel.find(':') != std::string::npos ||
      rel.find('\\') != std::string::npos)
    ctx.Fail("expected a relative path inside the content folder");
  size_t start = 0;
  // Each part between slashes is checked: "textures/x.png" gives "textures" and then "x.png". The
  // test is <= so that a trailing slash is caught too: for "a/" start becomes 2, the size of the
  // string, and the part there is empty. An empty part in the middle, as in "a//b", is refused the
  // same way.
  while (start <= rel.size()) {
    size_t end = rel.find('/', start);
    std::string part = rel.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part == ".." || part.empty()) ctx.Fail("expected a relative path inside the content folder");
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return RenderAssets::ContentRoot() + "/" + rel;
}

// The procedural texture kinds, in the order they were added: the engine's own first.
std::vector<std::pair<std::string, TextureGenerator>>& Generators() {
  // A function's static, so it is filled on first use and AddTextureGenerator can be called from a
  // static initialiser. Each entry reads its own extra keys with its own defaults and limits:
  // "cells" may reach 1024 for checker but 256 for cloudy.
  static std::vector<std::pair<std::string, TextureGenerator>> list = {
      {"grass", [](const ProceduralTexture& p) { return TextureGen::Grass(p.size, p.seed); }},
      {"soil", [](const ProceduralTexture& p) { return TextureGen::Soil(p.size, p.Int("count", 8, 1, 256), p.seed); }},
      {"checker",
       [](const ProceduralTexture& p) {
         return TextureGen::Checker(p.size, p.Int("cells", 8, 1, 1024), p.ColorAt(0, Color::white()),
                                    p.ColorAt(1, Color::gray()));
       }},
      {"gradient",
       [](const ProceduralTexture& p) {
         return TextureGen::Gradient(p.Int("width", 4, 1, 2048), p.Int("height", p.size, 1, 2048),
                                     p.ColorAt(0, Color::black()), p.ColorAt(1, Color::white()));
       }},
      {"cloudy",
       [](const ProceduralTexture& p) {
         return TextureGen::Cloudy(p.size, p.ColorAt(0, Color::gray()), p.ColorAt(1, Color::white()),
                                   p.Int("cells", 8, 1, 256), p.seed);
       }},
      {"planks",
       [](const ProceduralTexture& p) {
         return TextureGen::Planks(p.size, p.Int("count", 6, 1, 256), p.ColorAt(0, {0.62f, 0.36f, 0.22f}), p.seed);
       }},
      {"shingles",
       [](const ProceduralTexture& p) { return TextureGen::Shingles(p.size, p.ColorAt(0, {0.45f, 0.25f, 0.2f}), p.seed); }},
      {"gravel", [](const ProceduralTexture& p) { return TextureGen::Gravel(p.size, p.seed); }},
      {"softDot", [](const ProceduralTexture& p) { return TextureGen::SoftDot(p.size); }},
  };
  return list;
}

// The pointer leads into the Generators vector and holds until a new kind is added, which may move
// the elements. Use it at once, as ReadTextureSpec does, and do not store it.
const TextureGenerator* FindGenerator(const std::string& kind) {
  for (auto& [name, make] : Generators())
    if (name == kind) return &make;
  return nullptr;
}

std::string GeneratorNames() {
  std::string list;
  for (auto& [name, make] : Generators()) {
    if (!list.empty()) list += ", ";
    list += name;
  }
  return list;
}

}  // namespace

// The furrow:: is needed because this method's own name hides the free function. The value comes
// from the texture's spec, so a generator can take its own integer keys, as long as
// ReadTextureSpec's key list allows them.
int ProceduralTexture::Int(const char* key, int def, int lo, int hi) const {
  return furrow::Int(spec, key, def, ctx, lo, hi);
}

// A known kind is replaced in its place, which is how the engine's own generators can be
// overridden. Textures already in the cache stay as they are: a spec with the same text still gets
// the earlier picture until RenderAssets::Clear.
void AddTextureGenerator(const std::string& kind, TextureGenerator make) {
  for (auto& [name, old] : Generators())
    if (name == kind) {
      old = std::move(make);
      return;
    }
  Generators().emplace_back(kind, std::move(make));
}

// ---------------------------------------------------------------- meshes

std::shared_ptr<Mesh> ReadMeshSpec(const Json& j, LoadContext& ctx) {
  // Null is a valid value that means no mesh, so it is no error here, unlike a name that is not
  // found.
  if (j.is_null()) return nullptr;
  if (j.is_string()) {
    auto m = RenderAssets::FindMesh(j.get<std::string>());
    if (!m) ctx.Fail(std::string("no mesh named \"") + j.get<std::string>() + "\"");
    return m;
  }
  if (!j.is_object() || !j.contains("shape") || !j["shape"].is_string())
    ctx.Fail("expected a mesh name or {\"shape\": ...}");
  // The key is the spec's text, not its meaning: a box that leaves its size out and one that
  // spells out the default size are two entries. Errors leave nothing in the cache, so a hit has
  // already passed the checks below.
  std::string key = j.dump();
  auto& cache = Assets().shapeCache;
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::string shape = j["shape"].get<std::string>();
  std::shared_ptr<Mesh> m;
  const float big = 1e5f;
  if (shape == "box") {
    CheckKeys(j, {"shape", "size", "color"}, ctx);
    Vector3 size = Val<Vector3>(j, "size", {1, 1, 1}, ctx);
    // Written as "not all in range" so that a NaN is refused as well: every comparison with it is
    // false, which makes the whole test true.
    if (!(size.x > 0 && size.y > 0 && size.z > 0 && size.x < big && size.y < big && size.z < big)) {
      LoadContext::PathScope p(ctx, "size");
      ctx.Fail("expected positive sizes");
    }
    m = MeshGen::Box(size);
  } else if (shape == "cylinder" || shape == "cone") {
    CheckKeys(j, {"shape", "radius", "height", "segments", "caps", "color"}, ctx);
    // The lower bound of 1e-6 shuts out zero and negative sizes.
    float r = Num(j, "radius", 0.5f, ctx, 1e-6f, big), h = Num(j, "height", 1.0f, ctx, 1e-6f, big);
    int seg = Int(j, "segments", 24, ctx, 3, 256);
    bool caps = Bool(j, "caps", true, ctx);
    m = shape == "cylinder" ? MeshGen::Cylinder(r, h, seg, caps) : MeshGen::Cone(r, h, seg, caps);
  } else if (shape == "sphere") {
    CheckKeys(j, {"shape", "radius", "segments", "rings", "color"}, ctx);
    m = MeshGen::Sphere(Num(j, "radius", 0.5f, ctx, 1e-6f, big), Int(j, "segments", 24, ctx, 3, 256),
                        Int(j, "rings", 16, ctx, 2, 256));
  } else if (shape == "plane") {
    CheckKeys(j, {"shape", "width", "depth", "columns", "rows", "color"}, ctx);
    m = MeshGen::Plane(Num(j, "width", 10, ctx, 1e-6f, big), Num(j, "depth", 10, ctx, 1e-6f, big),
                       Int(j, "columns", 11, ctx, 2, 1024), Int(j, "rows", 11, ctx, 2, 1024));
  } else if (shape == "quad") {
    CheckKeys(j, {"shape", "width", "height", "color"}, ctx);
    m = MeshGen::Quad(Num(j, "width", 1, ctx, 1e-6f, big), Num(j, "height", 1, ctx, 1e-6f, big));
  } else {
    LoadContext::PathScope p(ctx, "shape");
    ctx.Fail("expected one of box, cylinder, cone, sphere, plane, quad");
  }
  // The colour is part of the cache key, so a painted box and a plain one of the same size have
  // separate entries.
  if (j.contains("color")) MeshGen::Paint(*m, Val<Color>(j, "color", Color::white(), ctx));
  // Without this text WriteMeshSpec could not describe an unnamed mesh and would write null.
  m->sourceSpec = key;
  cache[key] = m;
  return m;
}

// The table is searched by address and comes first, so a named mesh stays a reference by name even
// when it also has a spec. A mesh with neither is written as null.
Json WriteMeshSpec(const Mesh* m) {
  if (!m) return nullptr;
  for (auto& [n, mesh] : Assets().meshes)
    if (mesh.get() == m) return n;
  if (!m->sourceSpec.empty()) return Json::parse(m->sourceSpec, nullptr, false);
  return nullptr;
}

// ---------------------------------------------------------------- textures

std::shared_ptr<Texture2D> ReadTextureSpec(const Json& j, LoadContext& ctx) {
  if (j.is_null()) return nullptr;
  if (j.is_string()) {
    // This may run a routine left with AddLazy, so reading a name can add other textures and
    // sprites as well.
    auto t = RenderAssets::FindTexture(j.get<std::string>());
    if (!t) ctx.Fail(std::string("no texture named \"") + j.get<std::string>() + "\"");
    return t;
  }
  if (!j.is_object()) ctx.Fail("expected a texture name, {\"procedural\": ...} or {\"file\": ...}");
  // Filter, wrap and name are part of the text, so the same image asked for with "point" and with
  // "bilinear" gives two textures, and setting the mode of one does not change the other.
  std::string key = j.dump();
  auto& cache = Assets().textureCache;
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::shared_ptr<Texture2D> t;
  if (j.contains("file")) {
    CheckKeys(j, {"file", "filter", "wrap", "name"}, ctx);
    std::string path;
    {
      LoadContext::PathScope p(ctx, "file");
      path = SafeContentPath(Str(j, "file", "", ctx), ctx);
    }
    t = std::make_shared<Texture2D>();
    if (!t->LoadFile(path)) {
      LoadContext::PathScope p(ctx, "file");
      ctx.Fail(std::string("cannot read the image ") + path);
    }
  } else if (j.contains("procedural")) {
    CheckKeys(j, {"procedural", "size", "width", "height", "seed", "cells", "count", "colors", "filter", "wrap", "name"},
              ctx);
    std::string kind = Str(j, "procedural", "", ctx);
    // Size 128 and seed 1 stand here just until the next lines read them from the spec with the
    // same defaults. They must be set before the generator runs, since it takes them from params.
    ProceduralTexture params{j, ctx, 128, 1, {}};
    params.size = Int(j, "size", 128, ctx, 1, 2048);
    params.seed = static_cast<uint32_t>(Int(j, "seed", 1, ctx, 0, 1 << 30));
    params.colors = Val<std::vector<Color>>(j, "colors", {}, ctx);
    const TextureGenerator* make = FindGenerator(kind);
    if (!make) {
      LoadContext::PathScope p(ctx, "procedural");
      ctx.Fail("expected one of " + GeneratorNames());
    }
    t = (*make)(params);
    if (!t) {
      LoadContext::PathScope p(ctx, "procedural");
      ctx.Fail("the \"" + kind + "\" generator made no texture");
    }
  } else {
    ctx.Fail("expected {\"procedural\": ...} or {\"file\": ...}");
  }
  // The default is the mode the texture already has, so what the loader or generator set stays
  // unless the spec says otherwise.
  t->filterMode = Choice<FilterMode>(j, "filter", t->filterMode, {{"point", FilterMode::Point}, {"bilinear", FilterMode::Bilinear}}, ctx);
  t->wrapMode = Choice<WrapMode>(j, "wrap", t->wrapMode, {{"repeat", WrapMode::Repeat}, {"clamp", WrapMode::Clamp}}, ctx);
  t->Apply();
  cache[key] = t;
  std::string name = Str(j, "name", "", ctx);
  // AddTexture records the name for writing; an unnamed texture records its spec text in the same
  // table. A second spec with a taken name but other text replaces the table's entry, and objects
  // that hold the earlier texture keep that one.
  if (!name.empty()) RenderAssets::AddTexture(name, t);
  else Assets().textureNames[t.get()] = key;
  return t;
}

// A string is tried as a render texture first, so that one wins when an ordinary texture has the
// same name. If neither exists, ReadTextureSpec reports the error.
void JsonCodec<std::shared_ptr<Texture>>::Read(std::shared_ptr<Texture>& v, const Json& j, LoadContext& ctx) {
  if (j.is_string()) {
    if (auto rt = RenderAssets::FindRenderTexture(j.get<std::string>())) {
      v = rt;
      return;
    }
  }
  if (j.is_object() && j.contains("renderTexture")) {
    CheckKeys(j, {"renderTexture"}, ctx);
    LoadContext::PathScope p(ctx, "renderTexture");
    v = ReadRenderTextureSpec(j["renderTexture"], ctx);
    return;
  }
  v = ReadTextureSpec(j, ctx);
}

// Serves render textures too, since AddRenderTexture records their names in the same table. A
// texture in neither way recorded, such as an unnamed render texture, is written as null.
Json WriteTextureSpec(const Texture* t) {
  if (!t) return nullptr;
  auto it = Assets().textureNames.find(t);
  if (it == Assets().textureNames.end()) return nullptr;
  // A leading brace marks spec text, which goes back to an object; anything else is a name and
  // stays a string. A texture's name must therefore not begin with a brace.
  if (!it->second.empty() && it->second[0] == '{') return Json::parse(it->second, nullptr, false);
  return it->second;
}

std::shared_ptr<RenderTexture> ReadRenderTextureSpec(const Json& j, LoadContext& ctx) {
  if (j.is_null()) return nullptr;
  if (j.is_string()) {
    auto t = RenderAssets::FindRenderTexture(j.get<std::string>());
    if (!t) ctx.Fail(std::string("no render texture named \"") + j.get<std::string>() + "\"");
    return t;
  }
  if (!j.is_object()) ctx.Fail("expected a render texture name or {\"name\", \"width\", \"height\"}");
  CheckKeys(j, {"name", "width", "height", "filter"}, ctx);
  std::string name = Str(j, "name", "", ctx);
  int w = Int(j, "width", 256, ctx, 1, 8192), h = Int(j, "height", 256, ctx, 1, 8192);
  // A known name reuses the existing target, so a camera and an image that both spell it out share
  // one picture. The size of the latest spec wins: one that leaves the width out asks for 256 and
  // resizes a target 512 wide. Referring to it by a plain string leaves the size alone.
  std::shared_ptr<RenderTexture> t = name.empty() ? nullptr : RenderAssets::FindRenderTexture(name);
  if (t) {
    if (t->width() != w || t->height() != h) t->Resize(w, h);
  } else {
    t = std::make_shared<RenderTexture>(w, h);
    if (!name.empty()) RenderAssets::AddRenderTexture(name, t);
  }
  t->filterMode = Choice<FilterMode>(j, "filter", t->filterMode, {{"point", FilterMode::Point}, {"bilinear", FilterMode::Bilinear}}, ctx);
  return t;
}

// ---------------------------------------------------------------- materials

std::shared_ptr<Material> ReadMaterialSpec(const Json& j, LoadContext& ctx) {
  if (j.is_null()) return nullptr;
  if (j.is_string()) {
    auto m = RenderAssets::FindMaterial(j.get<std::string>());
    if (!m) ctx.Fail(std::string("no material named \"") + j.get<std::string>() + "\"");
    return m;
  }
  if (!j.is_object()) ctx.Fail("expected a material name or an object");
  CheckKeys(j, {"name", "color", "texture", "textureScale", "textureOffset", "shading", "blend", "vertexColors", "splat",
                "alphaCutoff", "smoothness", "emission", "doubleSided", "fog", "renderQueue"},
            ctx);
  // Everything is read into a local material first, so a spec that fails halfway leaves a shared
  // material of the same name untouched.
  Material d;
  d.name = Str(j, "name", "", ctx);
  d.color = Val<Color>(j, "color", d.color, ctx);
  if (j.contains("texture")) {
    LoadContext::PathScope p(ctx, "texture");
    JsonCodec<std::shared_ptr<Texture>>::Read(d.mainTexture, j["texture"], ctx);
  }
  d.mainTextureScale = Val<Vector2>(j, "textureScale", d.mainTextureScale, ctx);
  d.mainTextureOffset = Val<Vector2>(j, "textureOffset", d.mainTextureOffset, ctx);
  d.shading = Choice<ShadingMode>(j, "shading", d.shading, {{"lit", ShadingMode::Lit}, {"unlit", ShadingMode::Unlit}}, ctx);
  d.blend = Choice<BlendMode>(j, "blend", d.blend,
                              {{"opaque", BlendMode::Opaque}, {"cutout", BlendMode::Cutout},
                               {"transparent", BlendMode::Transparent}, {"additive", BlendMode::Additive}},
                              ctx);
  d.vertexColors = Choice<VertexColorMode>(
      j, "vertexColors", d.vertexColors,
      {{"multiply", VertexColorMode::Multiply}, {"ignore", VertexColorMode::Ignore}, {"splat", VertexColorMode::Splat}}, ctx);
  if (j.contains("splat")) {
    LoadContext::PathScope p(ctx, "splat");
    const Json& s = j["splat"];
    if (!s.is_array() || s.size() > 4) ctx.Fail("expected an array of up to 4 layers (r, g, b, a)");
    // Layer i fills d.splat[i], so the order in the array decides which of r, g, b and a a layer
    // belongs to. A listed layer without a colour becomes white; layers past the end of the array
    // keep the material's own defaults.
    for (size_t i = 0; i < s.size(); ++i) {
      LoadContext::PathScope pi(ctx, i);
      if (!s[i].is_object()) ctx.Fail("expected {\"color\", \"texture\"}");
      CheckKeys(s[i], {"color", "texture"}, ctx);
      d.splat[i].color = Val<Color>(s[i], "color", Color::white(), ctx);
      if (s[i].contains("texture")) {
        LoadContext::PathScope pt(ctx, "texture");
        JsonCodec<std::shared_ptr<Texture>>::Read(d.splat[i].texture, s[i]["texture"], ctx);
      }
    }
  }
  d.alphaCutoff = Num(j, "alphaCutoff", d.alphaCutoff, ctx, 0, 1);
  d.smoothness = Num(j, "smoothness", d.smoothness, ctx, 0, 1);
  d.emission = Val<Color>(j, "emission", d.emission, ctx);
  d.doubleSided = Bool(j, "doubleSided", d.doubleSided, ctx);
  d.fog = Bool(j, "fog", d.fog, ctx);
  d.renderQueue = Int(j, "renderQueue", 0, ctx, 0, 5000);
  // Assigning into the existing object, not swapping the table's entry, lets everything that
  // already holds the material change with it. The whole of d is copied, so keys the new spec
  // leaves out return to their defaults and do not keep the earlier values.
  if (!d.name.empty()) {
    // A named definition: one shared material that every reference by name reaches.
    if (auto existing = RenderAssets::FindMaterial(d.name)) {
      *existing = d;
      return existing;
    }
    auto m = std::make_shared<Material>(d);
    RenderAssets::AddMaterial(d.name, m);
    return m;
  }
  // Unnamed materials are not cached as meshes and textures are: two equal specs give two objects,
  // and changing one leaves the other alone. Give the spec a name to share it.
  return std::make_shared<Material>(d);
}

Json WriteMaterialSpec(const Material* m) {
  if (!m) return nullptr;
  // Comparing the address matters because a copy of a material carries the same name. Only the
  // object the table holds is written as a name; a changed copy is written out in full and does
  // not turn back into the shared one on loading.
  if (!m->name.empty() && RenderAssets::FindMaterial(m->name).get() == m) return m->name;
  SaveContext sc;
  Json j = Json::object();
  j["color"] = JsonCodec<Color>::Write(m->color, sc);
  Json tex = WriteTextureSpec(m->mainTexture.get());
  if (!tex.is_null()) j["texture"] = tex;
  // These arrays are indexed by the enum values, so their order must follow the enums, and their
  // words must match those ReadMaterialSpec accepts. A new enum value needs an entry in both
  // places, or the index runs past the array.
  static const char* shading[] = {"lit", "unlit"};
  static const char* blend[] = {"opaque", "cutout", "transparent", "additive"};
  static const char* vc[] = {"multiply", "ignore", "splat"};
  j["shading"] = shading[static_cast<int>(m->shading)];
  j["blend"] = blend[static_cast<int>(m->blend)];
  j["vertexColors"] = vc[static_cast<int>(m->vertexColors)];
  j["smoothness"] = FloatToJson(m->smoothness);
  j["doubleSided"] = m->doubleSided;
  return j;
}

// ---------------------------------------------------------------- sprites

std::shared_ptr<Sprite> ReadSpriteSpec(const Json& j, LoadContext& ctx) {
  if (j.is_null()) return nullptr;
  if (j.is_string()) {
    auto s = RenderAssets::FindSprite(j.get<std::string>());
    if (!s) ctx.Fail(std::string("no sprite named \"") + j.get<std::string>() + "\"");
    return s;
  }
  if (!j.is_object()) ctx.Fail("expected a sprite name or {\"texture\", ...}");
  CheckKeys(j, {"texture", "rect", "pivot", "border", "name"}, ctx);
  auto s = std::make_shared<Sprite>();
  if (j.contains("texture")) {
    LoadContext::PathScope p(ctx, "texture");
    JsonCodec<std::shared_ptr<Texture>>::Read(s->texture, j["texture"], ctx);
  }
  s->rect = Val<Rect>(j, "rect", s->rect, ctx);
  s->pivot = Val<Vector2>(j, "pivot", s->pivot, ctx);
  s->border = Val<Vector4>(j, "border", s->border, ctx);
  s->name = Str(j, "name", "", ctx);
  if (!s->name.empty()) {
    // FindSprite also runs a waiting AddLazy routine for this name, so that routine's sprite is
    // overwritten now and cannot replace this one later. As with materials, holders of the
    // existing sprite see the new rect and texture.
    if (auto existing = RenderAssets::FindSprite(s->name)) {
      *existing = *s;
      return existing;
    }
    RenderAssets::AddSprite(s->name, s);
  }
  return s;
}

Json WriteSpriteSpec(const Sprite* s) {
  if (!s) return nullptr;
  // The same address test as for materials: a sprite that merely shares a name with the table's
  // one is described in full.
  if (!s->name.empty() && RenderAssets::FindSprite(s->name).get() == s) return s->name;
  SaveContext sc;
  Json j = Json::object();
  Json tex = WriteTextureSpec(s->texture.get());
  if (!tex.is_null()) j["texture"] = tex;
  j["rect"] = JsonCodec<Rect>::Write(s->rect, sc);
  j["pivot"] = JsonCodec<Vector2>::Write(s->pivot, sc);
  return j;
}

}  // namespace furrow
