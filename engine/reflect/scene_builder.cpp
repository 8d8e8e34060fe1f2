/*
 * Builds a Scene from its JSON file. BuildSceneFromFile drives the steps: Build runs for each
 * entry of "objects", Finish runs the work put off until the objects exist, and CheckScene tests
 * what the app requires of that scene. BuildObject recurses through plain objects and hands those
 * with a "template" key to BuildInstance, which copies a loaded template and then applies the
 * entry's changes. The steps share m_ctx, which holds the JSON path for errors, the ids met so far
 * and the pending fixups.
 */
#include "engine/reflect/scene_builder.h"

#include "engine/core/layers.h"
#include "engine/reflect/content_files.h"
#include "engine/reflect/scene_manager.h"
#include "engine/reflect/templates.h"

namespace furrow {

SceneBuilder::SceneBuilder(Scene* scene, std::string file) : m_scene(scene), m_ctx(std::move(file)) {
  // Without a resolver, ResolveRefTarget refuses template references as not allowed.
  m_ctx.templateResolver = [](const std::string& name, LoadContext&) { return Templates::Get(name); };
}

GameObject* SceneBuilder::Build(const Json& object, Transform* parent) {
  GameObject* go = BuildObject(object, parent, "");
  if (!parent) m_roots.push_back(go);
  return go;
}

// The list is moved out first, so a fixup that queues another does not grow the vector being
// walked; the new one waits for the next Finish. The clear() is needed because a moved-from vector
// has no guaranteed content.
void SceneBuilder::Finish() {
  auto fixups = std::move(m_ctx.fixups);
  m_ctx.fixups.clear();
  for (auto& f : fixups) f();
}

static const char* const kObjectKeys[] = {"id", "name", "tag", "layer", "active", "position", "rotation",
                                          "scale", "components", "children"};
// "components" and "children" are missing on purpose: an instance changes its template's
// components through "overrides".
static const char* const kInstanceKeys[] = {"template", "id", "name", "active", "position", "rotation",
                                            "scale", "tag", "layer", "overrides"};

// Refusing unknown keys keeps a misspelling such as "postion" from being silently ignored.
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

// Absent keys leave the transform alone, so an instance keeps its template's placement. Values are
// read into fresh variables: a rotation of {"y": 1} takes its other parts from a new Quaternion,
// not from the object's present rotation.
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
    // The range check comes before either form is read and covers both: 0 is refused, and so is
    // [1, 0, 1], at index 1. A single number scales the three axes alike.
    const Json& s = j["scale"];
    // A scale of zero or less turns an object flat or inside out; past this it is kilometres.
    CheckRange(s, 1e-4, 1e4, m_ctx);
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
    // A name must already be known to Layers when the object is built. A number from 0 to 31 is
    // taken whether or not that layer has a name.
    if (l.is_string()) {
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

// Ids are stored under the prefix, so the same id can occur in several template instances. The id
// is returned without the prefix, and empty when the object has none.
std::string SceneBuilder::RegisterId(const Json& j, GameObject* go, const std::string& idPrefix) {
  if (!j.contains("id")) return std::string();
  LoadContext::PathScope p(m_ctx, "id");
  std::string id;
  JsonCodec<std::string>::Read(id, j["id"], m_ctx);
  if (m_ctx.ids.count(idPrefix + id)) m_ctx.Fail("the id \"" + id + "\" is used twice");
  m_ctx.ids[idPrefix + id] = go;
  return id;
}

GameObject* SceneBuilder::BuildObject(const Json& j, Transform* parent, const std::string& idPrefix) {
  if (!j.is_object()) m_ctx.Fail("expected an object");
  if (j.contains("template")) return BuildInstance(j, parent, idPrefix);
  CheckKeys(j, kObjectKeys, m_ctx);
  auto* go = new GameObject("GameObject", m_scene);
  // Set before the components are attached and filled. Nothing in the builder lifts it again, so
  // waking the objects is up to whoever takes the scene.
  go->SetDormantInternal(true);
  if (parent) go->transform()->SetParent(parent, false);
  std::string id = RegisterId(j, go, idPrefix);
  // The id serves as the default name, and ApplyCommon then replaces it if "name" is given. With
  // neither, the name stays "GameObject".
  if (!id.empty()) go->name = id;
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
    // Children get the same prefix as their parent, so an id must be unique in the whole file, not
    // just among siblings.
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
  // Find also returns records, which cannot be attached to an object.
  if (!info || !info->isComponent) {
    LoadContext::PathScope p(m_ctx, "type");
    m_ctx.Fail("unknown component type \"" + type + "\"");
  }
  Component* c = info->create();
  go->AttachComponent(c, info->name.c_str());
  void* self = info->self(c);
  // Like ReadRecord, except that "type" is skipped and an unknown field fails whatever
  // ctx.strictKeys says.
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "type") continue;
    LoadContext::PathScope p(m_ctx, it.key());
    const FieldInfo* f = info->FindField(it.key());
    if (!f) m_ctx.Fail("unknown field of " + type);
    f->read(self, it.value(), m_ctx);
  }
  if (info->check) info->check(self, m_ctx);
}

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
    // The caught message concerns the template; failing again here adds the place in this file
    // that asked for it.
    LoadContext::PathScope p(m_ctx, "template");
    m_ctx.Fail(std::string("template could not be loaded: ") + e.what());
  }
  // CopyDormant fills cc.map with original-to-copy pairs. The ids and overrides below use it to
  // get from a template's object to this instance's copy.
  CopyContext cc;
  GameObject* go = CopyDormant(entry->root.Get(), m_scene, cc);
  if (parent) go->transform()->SetParent(parent, false);
  std::string prefix = idPrefix;
  // An instance with the id "left" publishes its template's "door" as "left/door". Without an id
  // the inner ids stay unpublished, as two such instances would claim the same keys. Unlike in
  // BuildObject, the id does not become the name.
  if (std::string id = RegisterId(j, go, idPrefix); !id.empty()) {
    prefix = idPrefix + id + "/";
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
    // Entries apply in file order, so a later one wins on the same field. An entry without
    // "object", or with an empty path, addresses the instance's root.
    for (size_t i = 0; i < ov.size(); ++i) {
      LoadContext::PathScope q(m_ctx, i);
      const Json& o = ov[i];
      if (!o.is_object() || !o.contains("component") || !o["component"].is_string() || !o.contains("fields"))
        m_ctx.Fail("expected {\"object\": path, \"component\": type, \"fields\": {...}}");
      GameObject* target = go;
      if (o.contains("object")) {
        if (!o["object"].is_string()) m_ctx.Fail("expected \"object\" to be an id or a child path");
        std::string path = o["object"].get<std::string>();
        // An id of the template names one object even where names repeat (two instances of
        // one template); otherwise the names of the children down from the instance.
        target = nullptr;
        if (auto e = entry->ids.find(path); !path.empty() && e != entry->ids.end())
          if (auto it = cc.map.find(e->second.Get()); it != cc.map.end()) target = static_cast<GameObject*>(it->second);
        if (!target) {
          Transform* t = path.empty() ? go->transform() : go->transform()->Find(path);
          if (!t) m_ctx.Fail("no object with the id or child path \"" + path + "\" in the template");
          target = t->gameObject();
        }
      }
      std::string type = o["component"].get<std::string>();
      Component* comp = nullptr;
      // The first component of that type is taken, so a second one of the same type on the object
      // cannot be overridden.
      for (auto& c : target->Components()) {
        const TypeInfo* info = Registry::Get().TypeOf(c.get());
        if (info && info->name == type) {
          comp = c.get();
          break;
        }
      }
      if (!comp) m_ctx.Fail("the object has no component " + type);
      LoadContext::PathScope f(m_ctx, "fields");
      // Fields that are not listed keep the template's values, and the type's check runs again on
      // the merged result.
      Reflect::ComponentFromJson(comp, o["fields"], m_ctx);
    }
  }
  return go;
}

namespace {
// A condition on one scene, found by name; `what` completes the message "expected ...".
struct Requirement {
  std::string scene, what;
  std::function<bool(const Scene&)> holds;
};
std::vector<Requirement>& Requirements() {
  static std::vector<Requirement> r;
  return r;
}
}  // namespace

// The same scene and text replace the earlier test, so repeating a registration does not add a
// second one.
void SceneBuilder::Require(const std::string& scene, const std::string& what, std::function<bool(const Scene&)> holds) {
  for (Requirement& r : Requirements())
    if (r.scene == scene && r.what == what) {
      r.holds = std::move(holds);
      return;
    }
  Requirements().push_back({scene, what, std::move(holds)});
}

void SceneBuilder::CheckObjects(const Json& objects) {
  if (objects.empty()) {
    LoadContext::PathScope p(m_ctx, "objects");
    m_ctx.Fail("expected at least one object (an empty scene shows nothing)");
  }
}

// Belongs after Finish, so that the tests see the scene with its fixups applied.
void SceneBuilder::CheckScene() {
  for (const Requirement& r : Requirements())
    if (r.scene == m_scene->name() && !r.holds(*m_scene)) m_ctx.Fail("expected " + r.what);
}

std::unique_ptr<Scene> BuildSceneFromFile(const std::string& name) {
  std::string file = name + ".json";
  Json j = Content::ReadJsonFile(Content::ScenePath(name), file);
  auto scene = std::make_unique<Scene>(name);
  scene->buildIndex = SceneManager::BuildIndexOf(name);
  // The builder holds a bare pointer, while the unique_ptr keeps ownership and frees the
  // half-built scene if a step throws.
  SceneBuilder b(scene.get(), file);
  if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
    b.Context().Fail("expected {\"objects\": [...]}");
  const Json& objs = j["objects"];
  b.CheckObjects(objs);
  {
    LoadContext::PathScope p(b.Context(), "objects");
    for (size_t i = 0; i < objs.size(); ++i) {
      LoadContext::PathScope q(b.Context(), i);
      b.Build(objs[i], nullptr);
    }
    // Runs after the last object, which lets a fixup reach objects that stand later in the file
    // than the one that queued it.
    b.Finish();
  }
  b.CheckScene();
  return scene;
}

}  // namespace furrow
