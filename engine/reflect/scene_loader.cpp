/*
 * Turns JSON files into trees of dormant objects and hands them to the engine once they are whole.
 * ReadJsonFile parses the text, SceneBuilder walks the document creating objects and filing ids in
 * its LoadContext, and Finish then runs the queued fixups, when the objects they refer to exist.
 * Templates go through the same builder once and are cached; instances in files and Instantiate at
 * run time both copy the cached tree with CopyDormant. Faults travel as LoadError until LoadScene,
 * LoadSceneAsync or InstantiateTemplate logs them and reports failure. The content root and the
 * build order are shared state, so set them before loading anything that depends on them.
 */
#include "engine/reflect/scene_loader.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "engine/core/layers.h"
#include "engine/core/log.h"

namespace furrow {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- content files

namespace Content {
namespace {
// Read afresh whenever a path is made, so a new root affects later reads only; templates already
// in the cache stay as they were loaded.
std::string g_root = "content";
}

void SetRoot(const std::string& dir) { g_root = dir; }
const std::string& Root() { return g_root; }

// Names come from content and the command line; keep them to plain file names so a name can
// never reach outside the content folder.
static bool SafeName(const std::string& name) {
  if (name.empty() || name.size() > 128) return false;
  // The cast matters: isalnum is undefined for negative values, which bytes above 127 become where
  // char is signed.
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ' ' || c == '.')) return false;
  return name.find("..") == std::string::npos;
}

std::string ScenePath(const std::string& name) {
  if (!SafeName(name)) throw LoadError("scene name \"" + name + "\": expected letters, digits, spaces, _ - or .");
  return g_root + "/scenes/" + name + ".json";
}

std::string TemplatePath(const std::string& name) {
  if (!SafeName(name)) throw LoadError("template name \"" + name + "\": expected letters, digits, spaces, _ - or .");
  return g_root + "/templates/" + name + ".json";
}

namespace {
// Follows the parser through the document so a fault deep inside can name its JSON path.
struct PathTracker {
  // One frame per container still open. An array frame counts finished elements, so its index is
  // that of the element being parsed; an object frame holds the latest key. For {"objects": [{},
  // {"scale": [1, 1e999]}]} the parser throws at the second number with the frames giving
  // objects[1].scale[1].
  struct Frame {
    bool array;
    std::string key;
    size_t index = 0;
  };
  std::vector<Frame> frames;
  std::string Path() const {
    std::string p;
    for (auto& f : frames) {
      if (f.array) p += "[" + std::to_string(f.index) + "]";
      else if (!f.key.empty()) p += (p.empty() ? "" : ".") + f.key;
    }
    return p;
  }
  // Only arrays count values; in an object the next key event moves the position on.
  void ValueDone() {
    if (!frames.empty() && frames.back().array) ++frames.back().index;
  }
  bool On(nlohmann::detail::parse_event_t ev, const Json& parsed) {
    using E = nlohmann::detail::parse_event_t;
    switch (ev) {
      case E::object_start: frames.push_back({false, "", 0}); break;
      case E::array_start: frames.push_back({true, "", 0}); break;
      case E::key: if (!frames.empty()) frames.back().key = parsed.get<std::string>(); break;
      case E::object_end:
      case E::array_end:
        // The closed container is itself a value of the one around it, so after the pop the outer
        // array must advance too. Without that, every object in a list would be reported as [0].
        if (!frames.empty()) frames.pop_back();
        ValueDone();
        break;
      case E::value: ValueDone(); break;
    }
    // True tells the parser to keep the value; false would drop it from the result.
    return true;
  }
};
}  // namespace

Json ReadJsonFile(const std::string& path, const std::string& displayName) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw LoadError(displayName + ": cannot open " + path);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  PathTracker tracker;
  // The tracker lives outside the try so its frames are still there when a handler asks for the
  // path. Json::exception is the base of the other two types and must stay last, or it would catch
  // them first.
  try {
    return Json::parse(text, [&](int, nlohmann::detail::parse_event_t ev, Json& parsed) { return tracker.On(ev, parsed); });
  } catch (const Json::out_of_range& e) {
    std::string where = tracker.Path();
    throw LoadError(displayName + ": " + (where.empty() ? "(top)" : where) + ": expected a finite number (" + e.what() + ")");
  } catch (const Json::parse_error& e) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < text.size() && i + 1 < e.byte; ++i) {
      if (text[i] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    throw LoadError(displayName + ": line " + std::to_string(line) + ", column " + std::to_string(col) +
                    ": expected valid JSON (" + e.what() + ")");
  } catch (const Json::exception& e) {
    throw LoadError(displayName + ": expected valid JSON (" + e.what() + ")");
  }
}

void LoadProjectSettings() {
  std::string path = g_root + "/project.json";
  // The settings are optional: without the file the layer names and the build order keep their
  // current values.
  if (!fs::exists(path)) return;
  Json j = ReadJsonFile(path, "project.json");
  LoadContext ctx("project.json");
  if (!j.is_object()) ctx.Fail("expected an object");
  if (j.contains("layers")) {
    LoadContext::PathScope p(ctx, "layers");
    if (!j["layers"].is_object()) ctx.Fail("expected an object of layer number to name");
    for (auto it = j["layers"].begin(); it != j["layers"].end(); ++it) {
      LoadContext::PathScope q(ctx, it.key());
      // Stays -1 when the key is not a number or overflows an int, so the range check below
      // reports those cases too and the empty catch loses nothing.
      int n = -1;
      try {
        n = std::stoi(it.key());
      } catch (...) {
      }
      if (n < 0 || n > 31 || !it.value().is_string()) ctx.Fail("expected a layer number 0-31 with a name");
      Layers::SetName(n, it.value().get<std::string>());
    }
  }
  if (j.contains("scenes")) {
    LoadContext::PathScope p(ctx, "scenes");
    std::vector<std::string> names;
    JsonCodec<std::vector<std::string>>::Read(names, j["scenes"], ctx);
    SceneManager::SetBuildOrder(names);
  }
}
}  // namespace Content

// ---------------------------------------------------------------- templates

namespace Templates {
namespace {
// Keys of ids are as written in the template's own file, with those of nested instances already
// prefixed, such as "b/c".
struct Entry {
  Ref<GameObject> root;
  std::unordered_map<std::string, Ref<GameObject>> ids;  // inner id -> dormant object
};
std::unordered_map<std::string, Entry>& Cache() {
  static std::unordered_map<std::string, Entry> c;
  return c;
}
// Names of the templates being loaded now, outermost first. GetEntry uses it to notice a cycle.
std::vector<std::string>& Loading() {
  static std::vector<std::string> v;
  return v;
}
}  // namespace

// Gives the cached template, loading it on first use or again when its root no longer exists.
// Loading can re-enter this function through nested instances and the template resolver. The
// reference survives later insertions, since unordered_map does not move its elements, but not
// Clear.
const Entry& GetEntry(const std::string& name) {
  auto& cache = Cache();
  auto it = cache.find(name);
  if (it != cache.end() && it->second.root) return it->second;
  // If A holds B and B holds A, the list is [A, B] when A is asked for again, and the load fails
  // here instead of recursing without end. The cache can't catch this, because an entry is stored
  // only after its build is finished.
  for (auto& n : Loading())
    if (n == name) throw LoadError(name + ".json: the template contains itself");
  Loading().push_back(name);
  // Takes the name off on every way out, exceptions included. A name left behind by a failed load
  // would make the next attempt claim that the template contains itself.
  struct Pop {
    ~Pop() { Loading().pop_back(); }
  } pop;
  std::string file = name + ".json";
  Json j = Content::ReadJsonFile(Content::TemplatePath(name), file);
  SceneBuilder b(Engine::Get().templateScene(), file);
  if (!j.is_object() || !j.contains("object") || j.size() != 1)
    b.Context().Fail("expected {\"object\": {...}}");
  GameObject* root = nullptr;
  try {
    LoadContext::PathScope p(b.Context(), "object");
    root = b.Build(j["object"], nullptr);
    b.Finish();
  } catch (...) {
    for (GameObject* r : b.Roots()) Object::DestroyImmediate(r);
    throw;
  }
  Entry e;
  e.root = Ref<GameObject>(root);
  for (auto& [id, go] : b.Context().ids) e.ids[id] = Ref<GameObject>(go);
  cache[name] = std::move(e);
  return cache[name];
}

// Gives the shared dormant original, not a copy. Changing it would show in every copy made from it
// afterwards, so callers should instantiate it.
GameObject* Get(const std::string& name) { return GetEntry(name).root.Get(); }

void Clear() { Cache().clear(); }
}  // namespace Templates

// ---------------------------------------------------------------- copying

namespace {
// First pass of a copy: creates the objects and components, without component fields, and records
// each original with its counterpart in cc.map. CopyFields needs that map complete for the whole
// subtree before it starts.
GameObject* CloneTree(GameObject* original, Scene* scene, CopyContext& cc) {
  auto* go = new GameObject(original->name, scene);
  // Set before any component is attached, so nothing in the copy is awake while it is half built.
  go->SetDormantInternal(true);
  go->tag = original->tag;
  go->layer = original->layer;
  if (!original->activeSelf()) go->SetActive(false);
  Transform* t = go->transform();
  Transform* o = original->transform();
  t->set_localPosition(o->localPosition());
  t->set_localRotation(o->localRotation());
  t->set_localScale(o->localScale());
  cc.map[original] = go;
  // Transforms are entered separately so that a field pointing at a Transform, not only at a
  // GameObject, can be remapped.
  cc.map[o] = t;
  Registry& r = Registry::Get();
  for (auto& c : original->Components()) {
    // The new object already has a Transform of its own, whose values were copied above; creating
    // another would leave it with two.
    if (c.get() == o) continue;
    const TypeInfo* info = r.TypeOf(c.get());
    if (!info) {
      Log::Warning("copy of " + original->name + ": a component of an unregistered type was left out");
      continue;
    }
    Component* copy = info->create();
    go->AttachComponent(copy, info->name.c_str());
    cc.map[c.get()] = copy;
  }
  for (Transform* child : o->Children()) {
    GameObject* cc2 = CloneTree(child->gameObject(), scene, cc);
    cc2->transform()->SetParent(t, false);
  }
  return go;
}

// Second pass: walks the original tree and copies each registered field to the counterpart found
// in cc.map.
void CopyFields(GameObject* original, CopyContext& cc) {
  Registry& r = Registry::Get();
  for (auto& c : original->Components()) {
    auto it = cc.map.find(c.get());
    // Components of unregistered types were never entered in the map, so this test also guarantees
    // that info below is not null. Transforms are in the map but got their values in CloneTree.
    if (it == cc.map.end() || dynamic_cast<Transform*>(c.get())) continue;
    const TypeInfo* info = r.TypeOf(c.get());
    auto* dst = static_cast<Component*>(it->second);
    for (auto& f : info->fields) f.copy(info->self(dst), info->self(c.get()), cc);
  }
  for (Transform* child : original->transform()->Children()) CopyFields(child->gameObject(), cc);
}

// Copies a subtree dormant; fields copied after every object exists so references remap.
GameObject* CopyDormant(GameObject* original, Scene* scene, CopyContext& cc) {
  GameObject* root = CloneTree(original, scene, cc);
  CopyFields(original, cc);
  return root;
}
}  // namespace

namespace {
// Copies `original` under `parent` (null: a root of the active scene), places it, and wakes
// it unless it lands among dormant objects.
GameObject* InstantiateAt(GameObject* original, Transform* parent, const Vector3* position, const Quaternion* rotation) {
  // A missing original is logged and gives null, so callers must be ready for a null result.
  if (!original) {
    Log::Error("Instantiate: the original is missing");
    return nullptr;
  }
  Scene* scene = parent ? parent->gameObject()->scene() : Engine::Get().activeScene();
  CopyContext cc;
  GameObject* copy = CopyDormant(original, scene, cc);
  Transform* t = copy->transform();
  // Position and rotation come as a pair: rotation is dereferenced whenever position is set, so
  // passing only one of them is not allowed.
  if (position) {
    if (parent) t->SetParent(parent, true);
    t->SetPositionAndRotation(*position, *rotation);
  } else if (parent) {
    t->SetParent(parent, false);
  } else {
    // A copy of an object in the world starts where the original is.
    t->SetPositionAndRotation(original->transform()->position(), original->transform()->rotation());
  }
  // Waking comes last, once parent and placement are settled. Copies in the template scene or
  // under a dormant parent stay dormant, as does a copy made while there is no scene.
  if (scene && scene->kind() != SceneKind::Templates && !(parent && parent->gameObject()->IsDormant()))
    Engine::Get().Wake(copy);
  return copy;
}
}  // namespace

GameObject* Instantiate(GameObject* original, Transform* parent) { return InstantiateAt(original, parent, nullptr, nullptr); }

GameObject* Instantiate(GameObject* original, const Vector3& position, const Quaternion& rotation, Transform* parent) {
  return InstantiateAt(original, parent, &position, &rotation);
}

// Load faults end here as a logged error and null, unlike Templates::Get, which lets LoadError
// through.
GameObject* InstantiateTemplate(const std::string& name, Transform* parent) {
  try {
    return Instantiate(Templates::Get(name), parent);
  } catch (const LoadError& e) {
    Log::Error(e.what());
    return nullptr;
  }
}

// ---------------------------------------------------------------- building

SceneBuilder::SceneBuilder(Scene* scene, std::string file) : m_scene(scene), m_ctx(std::move(file)) {
  // Lets code that has only the LoadContext turn a template name into its dormant root. This may
  // load another file in the middle of a build, which is one way into the cycle check of GetEntry.
  m_ctx.templateResolver = [](const std::string& name, LoadContext&) { return Templates::Get(name); };
}

// Only objects built without a parent are listed in Roots; children are reached through their
// root.
GameObject* SceneBuilder::Build(const Json& object, Transform* parent) {
  GameObject* go = BuildObject(object, parent, "");
  if (!parent) m_roots.push_back(go);
  return go;
}

void SceneBuilder::Finish() {
  // The list is moved out first, so a fixup that queues another can't disturb the loop, and a
  // second call doesn't run the same fixups again.
  auto fixups = std::move(m_ctx.fixups);
  m_ctx.fixups.clear();
  for (auto& f : fixups) f();
}

static const char* const kObjectKeys[] = {"id", "name", "tag", "layer", "active", "position", "rotation",
                                          "scale", "components", "children"};
// There is no "components" or "children" here: an instance changes the parts of its template only
// through "overrides", and either key is refused by CheckKeys.
static const char* const kInstanceKeys[] = {"template", "id", "name", "active", "position", "rotation",
                                            "scale", "tag", "layer", "overrides"};

// Refuses misspelt keys, which would otherwise be ignored silently: "postion" fails with its own
// path. N is deduced from the array, so the key tables can grow freely.
template <size_t N>
static void CheckKeys(const Json& j, const char* const (&keys)[N], LoadContext& ctx) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool ok = false;
    for (const char* k : keys) ok = ok || it.key() == k;
    if (!ok) {
      LoadContext::PathScope p(ctx, it.key());
      ctx.Fail("unknown key of an object");
    }
  }
}

// A key that is absent leaves the current value alone. For an instance that is the template root's
// value, so giving only "position" keeps the template's rotation and scale.
void SceneBuilder::ApplyPlacement(GameObject* go, const Json& j) {
  Transform* t = go->transform();
  if (j.contains("position")) {
    LoadContext::PathScope p(m_ctx, "position");
    Vector3 v;
    JsonCodec<Vector3>::Read(v, j["position"], m_ctx);
    t->set_localPosition(v);
  }
  if (j.contains("rotation")) {
    LoadContext::PathScope p(m_ctx, "rotation");
    Quaternion q;
    JsonCodec<Quaternion>::Read(q, j["rotation"], m_ctx);
    t->set_localRotation(q);
  }
  if (j.contains("scale")) {
    LoadContext::PathScope p(m_ctx, "scale");
    const Json& s = j["scale"];
    // A single number scales evenly: 2 becomes (2, 2, 2).
    if (s.is_number()) {
      float f = ReadFloat(s, m_ctx);
      t->set_localScale({f, f, f});
    } else {
      Vector3 v;
      JsonCodec<Vector3>::Read(v, s, m_ctx);
      t->set_localScale(v);
    }
  }
}

// Shared by plain objects and instances. Absent keys again keep what is there, so an instance
// inherits name, tag, layer and active state from its template.
void SceneBuilder::ApplyCommon(GameObject* go, const Json& j) {
  if (j.contains("name")) {
    LoadContext::PathScope p(m_ctx, "name");
    JsonCodec<std::string>::Read(go->name, j["name"], m_ctx);
  }
  if (j.contains("tag")) {
    LoadContext::PathScope p(m_ctx, "tag");
    JsonCodec<std::string>::Read(go->tag, j["tag"], m_ctx);
  }
  if (j.contains("layer")) {
    LoadContext::PathScope p(m_ctx, "layer");
    const Json& l = j["layer"];
    if (l.is_string()) {
      // An unknown name gives a negative number, which must be refused before it reaches
      // go->layer.
      int n = Layers::NameToLayer(l.get<std::string>());
      if (n < 0) m_ctx.Fail("expected a known layer name");
      go->layer = n;
    } else {
      int n = ReadInt(l, m_ctx);
      if (n < 0 || n > 31) m_ctx.Fail("expected a layer 0-31");
      go->layer = n;
    }
  }
  if (j.contains("active")) {
    LoadContext::PathScope p(m_ctx, "active");
    bool a = true;
    JsonCodec<bool>::Read(a, j["active"], m_ctx);
    go->SetActive(a);
  }
  ApplyPlacement(go, j);
}

GameObject* SceneBuilder::BuildObject(const Json& j, Transform* parent, const std::string& idPrefix) {
  if (!j.is_object()) m_ctx.Fail("expected an object");
  if (j.contains("template")) return BuildInstance(j, parent, idPrefix);
  CheckKeys(j, kObjectKeys, m_ctx);
  auto* go = new GameObject("GameObject", m_scene);
  go->SetDormantInternal(true);
  if (parent) go->transform()->SetParent(parent, false);
  if (j.contains("id")) {
    LoadContext::PathScope p(m_ctx, "id");
    std::string id;
    JsonCodec<std::string>::Read(id, j["id"], m_ctx);
    if (m_ctx.ids.count(idPrefix + id)) m_ctx.Fail("the id \"" + id + "\" is used twice");
    m_ctx.ids[idPrefix + id] = go;
    // The id serves as the default name. ApplyCommon must run after this so that an explicit
    // "name" wins.
    go->name = id;
  }
  ApplyCommon(go, j);
  if (j.contains("components")) {
    LoadContext::PathScope p(m_ctx, "components");
    const Json& cs = j["components"];
    if (!cs.is_array()) m_ctx.Fail("expected an array of components");
    for (size_t i = 0; i < cs.size(); ++i) {
      LoadContext::PathScope q(m_ctx, i);
      BuildComponent(go, cs[i]);
    }
  }
  if (j.contains("children")) {
    LoadContext::PathScope p(m_ctx, "children");
    const Json& ch = j["children"];
    if (!ch.is_array()) m_ctx.Fail("expected an array of objects");
    for (size_t i = 0; i < ch.size(); ++i) {
      LoadContext::PathScope q(m_ctx, i);
      BuildObject(ch[i], go->transform(), idPrefix);
    }
  }
  return go;
}

void SceneBuilder::BuildComponent(GameObject* go, const Json& j) {
  if (!j.is_object()) m_ctx.Fail("expected a component {\"type\": ...}");
  std::string type;
  {
    LoadContext::PathScope p(m_ctx, "type");
    if (!j.contains("type") || !j["type"].is_string()) m_ctx.Fail("expected a component type name");
    type = j["type"].get<std::string>();
  }
  const TypeInfo* info = Registry::Get().Find(type);
  if (!info || !info->isComponent) {
    LoadContext::PathScope p(m_ctx, "type");
    m_ctx.Fail("unknown component type \"" + type + "\"");
  }
  Component* c = info->create();
  // Attached before its fields are read, so the object already owns the component if a field turns
  // out to be faulty.
  go->AttachComponent(c, info->name.c_str());
  void* self = info->self(c);
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "type") continue;
    LoadContext::PathScope p(m_ctx, it.key());
    const FieldInfo* f = info->FindField(it.key());
    // Fail does not return, here as elsewhere in the builder; the next line relies on that when it
    // dereferences f.
    if (!f) m_ctx.Fail("unknown field of " + type);
    f->read(self, it.value(), m_ctx);
  }
}

// Copies a template's tree into this scene and then changes the copy, in this order: ids, common
// keys, overrides. The cached original is only read.
GameObject* SceneBuilder::BuildInstance(const Json& j, Transform* parent, const std::string& idPrefix) {
  CheckKeys(j, kInstanceKeys, m_ctx);
  std::string name;
  {
    LoadContext::PathScope p(m_ctx, "template");
    JsonCodec<std::string>::Read(name, j["template"], m_ctx);
  }
  const Templates::Entry* entry;
  try {
    entry = &Templates::GetEntry(name);
  } catch (const LoadError& e) {
    LoadContext::PathScope p(m_ctx, "template");
    // Reported again through this file's context, so the message covers both the place that names
    // the template and the fault inside it.
    m_ctx.Fail(std::string("template could not be loaded: ") + e.what());
  }
  CopyContext cc;
  GameObject* go = CopyDormant(entry->root.Get(), m_scene, cc);
  if (parent) go->transform()->SetParent(parent, false);
  std::string prefix = idPrefix;
  if (j.contains("id")) {
    LoadContext::PathScope p(m_ctx, "id");
    std::string id;
    JsonCodec<std::string>::Read(id, j["id"], m_ctx);
    if (m_ctx.ids.count(idPrefix + id)) m_ctx.Fail("the id \"" + id + "\" is used twice");
    m_ctx.ids[idPrefix + id] = go;
    prefix = idPrefix + id + "/";
    // Files the copies of the template's inner objects under the instance's id. If a template
    // holds an instance "b" whose own template has an id "c", its entry lists "b" and "b/c", and
    // an instance "a" of it adds "a/b" and "a/b/c". Without an "id" on the instance none of these
    // can be referenced.
    for (auto& [inner, orig] : entry->ids)
      if (GameObject* o = orig.Get()) {
        auto it = cc.map.find(o);
        if (it != cc.map.end()) m_ctx.ids[prefix + inner] = static_cast<GameObject*>(it->second);
      }
  }
  ApplyCommon(go, j);
  if (j.contains("overrides")) {
    LoadContext::PathScope p(m_ctx, "overrides");
    const Json& ov = j["overrides"];
    if (!ov.is_array()) m_ctx.Fail("expected an array of {\"object\", \"component\", \"fields\"}");
    for (size_t i = 0; i < ov.size(); ++i) {
      LoadContext::PathScope q(m_ctx, i);
      const Json& o = ov[i];
      if (!o.is_object() || !o.contains("component") || !o["component"].is_string() || !o.contains("fields"))
        m_ctx.Fail("expected {\"object\": path, \"component\": type, \"fields\": {...}}");
      GameObject* target = go;
      if (o.contains("object")) {
        if (!o["object"].is_string()) m_ctx.Fail("expected \"object\" to be a child path");
        std::string path = o["object"].get<std::string>();
        Transform* t = path.empty() ? go->transform() : go->transform()->Find(path);
        if (!t) m_ctx.Fail("no child \"" + path + "\" in the template");
        target = t->gameObject();
      }
      std::string type = o["component"].get<std::string>();
      Component* comp = nullptr;
      // The first component whose registered name matches is the one changed.
      for (auto& c : target->Components()) {
        const TypeInfo* info = Registry::Get().TypeOf(c.get());
        if (info && info->name == type) {
          comp = c.get();
          break;
        }
      }
      if (!comp) m_ctx.Fail("the object has no component " + type);
      LoadContext::PathScope f(m_ctx, "fields");
      Reflect::ComponentFromJson(comp, o["fields"], m_ctx);
    }
  }
  return go;
}

std::unique_ptr<Scene> BuildSceneFromFile(const std::string& name) {
  std::string file = name + ".json";
  Json j = Content::ReadJsonFile(Content::ScenePath(name), file);
  auto scene = std::make_unique<Scene>(name);
  // -1 when the scene is not in the build order; it can still be loaded by name.
  scene->buildIndex = SceneManager::BuildIndexOf(name);
  SceneBuilder b(scene.get(), file);
  if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
    b.Context().Fail("expected {\"objects\": [...]}");
  LoadContext::PathScope p(b.Context(), "objects");
  const Json& objs = j["objects"];
  for (size_t i = 0; i < objs.size(); ++i) {
    LoadContext::PathScope q(b.Context(), i);
    b.Build(objs[i], nullptr);
  }
  // Runs once, after the last root, so that an object early in the list can refer to an id that
  // appears later.
  b.Finish();
  return scene;
}

// ---------------------------------------------------------------- scene manager

namespace {
std::vector<std::string>& BuildOrder() {
  static std::vector<std::string> v;
  return v;
}
}  // namespace

void SceneManager::SetBuildOrder(std::vector<std::string> names) { BuildOrder() = std::move(names); }

// The first match wins if a name is listed twice. With the order {"Menu", "Level"}, "Level" gives
// 1 and an unlisted name gives -1.
int SceneManager::BuildIndexOf(const std::string& name) {
  auto& v = BuildOrder();
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i] == name) return static_cast<int>(i);
  return -1;
}

// Any index outside the list, including the -1 of BuildIndexOf, gives an empty string.
std::string SceneManager::NameOfBuildIndex(int index) {
  auto& v = BuildOrder();
  if (index < 0 || index >= static_cast<int>(v.size())) return "";
  return v[static_cast<size_t>(index)];
}

// Reads and builds the whole scene within this call; only the switch waits for the end of the
// frame. When the build fails no switch is requested and the result is false.
bool SceneManager::LoadScene(const std::string& name) {
  try {
    Engine::Get().ActivateSceneAtFrameEnd(BuildSceneFromFile(name));
    return true;
  } catch (const LoadError& e) {
    Log::Error(e.what());
    return false;
  }
}

// Spreads a load over several calls of a frame task: step 0 parses, step 1 builds roots, step 2
// waits for permission to activate. The task returns false to be called again and true when
// finished.
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  auto op = std::make_shared<AsyncOperation>();
  struct State {
    std::string name;
    Json doc;
    std::unique_ptr<Scene> scene;
    // Declared after scene so that it is destroyed before it, since the builder keeps a plain
    // pointer to the scene.
    std::unique_ptr<SceneBuilder> builder;
    size_t next = 0;
    int step = 0;
  };
  // Shared so that the lambda stays copyable although State holds unique_ptrs, and so the state
  // lives on between calls.
  auto st = std::make_shared<State>();
  st->name = name;
  Engine::Get().AddFrameTask([op, st]() -> bool {
    try {
      if (st->step == 0) {
        st->doc = Content::ReadJsonFile(Content::ScenePath(st->name), st->name + ".json");
        st->scene = std::make_unique<Scene>(st->name);
        st->scene->buildIndex = BuildIndexOf(st->name);
        st->builder = std::make_unique<SceneBuilder>(st->scene.get(), st->name + ".json");
        if (!st->doc.is_object() || !st->doc.contains("objects") || !st->doc["objects"].is_array())
          st->builder->Context().Fail("expected {\"objects\": [...]}");
        st->step = 1;
        op->m_progress = 0.1f;
        return false;
      }
      const Json& objs = st->doc["objects"];
      if (st->step == 1) {
        // A slice of the roots per frame keeps frames short while a big scene builds.
        size_t end = std::min(objs.size(), st->next + 64);
        LoadContext::PathScope p(st->builder->Context(), "objects");
        for (; st->next < end; ++st->next) {
          LoadContext::PathScope q(st->builder->Context(), st->next);
          st->builder->Build(objs[st->next], nullptr);
        }
        // With 150 roots the slices end at 64, 128 and 150, giving about 0.44, 0.78 and 0.9. An
        // empty list counts as complete, which avoids dividing by zero.
        op->m_progress = 0.1f + 0.8f * (objs.empty() ? 1.0f : static_cast<float>(st->next) / objs.size());
        if (st->next >= objs.size()) {
          st->builder->Finish();
          st->step = 2;
        }
        return false;
      }
      // A finished scene waits here at progress 0.9, asked again on each call, until the caller
      // allows activation.
      if (!op->allowSceneActivation) return false;
      op->m_progress = 1.0f;
      op->m_done = true;
      Engine::Get().ActivateSceneAtFrameEnd(std::move(st->scene));
      return true;
    } catch (const LoadError& e) {
      Log::Error(e.what());
      op->m_error = e.what();
      // Done is set on failure as well, so callers must look at the error to tell the two outcomes
      // apart. Returning true ends the task.
      op->m_done = true;
      return true;
    }
  });
  return op;
}

}  // namespace furrow
