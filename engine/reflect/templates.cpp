/*
 * Loads template files into dormant object trees, caches them by name and copies them into scenes.
 * A copy takes two passes over the original: CloneTree makes the objects and components and
 * records each pair in the CopyContext, then CopyFields fills in the fields using that finished
 * map. InstantiateAt adds parenting, placing and waking on top. The cache and the stack of names
 * being loaded are shared by all callers, and neither is locked.
 */
#include "engine/reflect/templates.h"

#include "engine/core/log.h"
#include "engine/reflect/content_files.h"
#include "engine/reflect/scene_builder.h"

namespace furrow {

namespace Templates {
namespace {
std::unordered_map<std::string, Entry>& Cache() {
  static std::unordered_map<std::string, Entry> c;
  return c;
}
// Names whose load is under way, outermost first. If A holds B and B holds A, the stack is A, B
// when A is asked for again, and GetEntry throws instead of recursing without end.
std::vector<std::string>& Loading() {
  static std::vector<std::string> v;
  return v;
}
}  // namespace

const Entry& GetEntry(const std::string& name) {
  auto& cache = Cache();
  auto it = cache.find(name);
  // An entry whose root no longer tests true is not served; the file is loaded again and replaces
  // it.
  if (it != cache.end() && it->second.root) return it->second;
  for (auto& n : Loading())
    if (n == name) throw LoadError(name + ".json: the template contains itself");
  Loading().push_back(name);
  // Pops on every way out, exceptions included. A name left behind by a failed load would make the
  // next attempt report that the template contains itself.
  struct Pop {
    ~Pop() { Loading().pop_back(); }
  } pop;
  std::string file = name + ".json";
  Json j = Content::ReadJsonFile(Content::TemplatePath(name), file);
  SceneBuilder b(Engine::Get().templateScene(), file);
  // Exactly one key is accepted, so a stray key beside "object" is an error too.
  if (!j.is_object() || !j.contains("object") || j.size() != 1)
    b.Context().Fail("expected {\"object\": {...}}");
  GameObject* root = nullptr;
  try {
    LoadContext::PathScope p(b.Context(), "object");
    root = b.Build(j["object"], nullptr);
    b.Finish();
  } catch (...) {
    // The half-built objects already stand in the template scene, so they are removed before the
    // error goes on to the caller.
    for (GameObject* r : b.Roots()) Object::DestroyImmediate(r);
    throw;
  }
  Entry e;
  e.root = Ref<GameObject>(root);
  for (auto& [id, go] : b.Context().ids) e.ids[id] = Ref<GameObject>(go);
  cache[name] = std::move(e);
  // References to unordered_map elements survive later insertions, so loading more templates
  // leaves this one valid. Clear ends its life.
  return cache[name];
}

GameObject* Get(const std::string& name) { return GetEntry(name).root.Get(); }

void Clear() { Cache().clear(); }
}  // namespace Templates

namespace {
// First pass: builds the tree with names, tags, layers, active flags and local transforms, but
// leaves component fields at their defaults. References cannot be remapped yet, because their
// targets may not have been cloned.
GameObject* CloneTree(GameObject* original, Scene* scene, CopyContext& cc) {
  auto* go = new GameObject(original->name, scene);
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
  cc.map[o] = t;
  Registry& r = Registry::Get();
  for (auto& c : original->Components()) {
    // The new object already has its own Transform, which was mapped above, so creating another
    // would duplicate it.
    if (c.get() == o) continue;
    const TypeInfo* info = r.TypeOf(c.get());
    // A component skipped here gets no map entry, so CopyFields passes over it and Remap gives
    // back the original for it.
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

// Second pass: walks the original tree, not the copy, and finds each destination through the map.
// CloneTree must have finished the whole tree first.
void CopyFields(GameObject* original, CopyContext& cc) {
  Registry& r = Registry::Get();
  for (auto& c : original->Components()) {
    auto it = cc.map.find(c.get());
    if (it == cc.map.end() || dynamic_cast<Transform*>(c.get())) continue;
    const TypeInfo* info = r.TypeOf(c.get());
    auto* dst = static_cast<Component*>(it->second);
    // Field functions take untyped pointers to the registered type, and self makes that view of a
    // Component, whose address may differ from the base pointer.
    for (auto& f : info->fields) f.copy(info->self(dst), info->self(c.get()), cc);
  }
  for (Transform* child : original->transform()->Children()) CopyFields(child->gameObject(), cc);
}

}  // namespace

// The fields are copied after every object exists, so references into the subtree remap.
GameObject* CopyDormant(GameObject* original, Scene* scene, CopyContext& cc) {
  GameObject* root = CloneTree(original, scene, cc);
  CopyFields(original, cc);
  return root;
}

namespace {
// Copies `original` under `parent` (null: a root of the active scene), places it, and wakes
// it unless it lands among dormant objects.
GameObject* InstantiateAt(GameObject* original, Transform* parent, const Vector3* position, const Quaternion* rotation) {
  if (!original) {
    Log::Error("Instantiate: the original is missing");
    return nullptr;
  }
  Scene* scene = parent ? parent->gameObject()->scene() : Engine::Get().activeScene();
  CopyContext cc;
  GameObject* copy = CopyDormant(original, scene, cc);
  Transform* t = copy->transform();
  if (position) {
    // Parented before placing, so the position and rotation are applied last and decide where the
    // copy ends up.
    if (parent) t->SetParent(parent, true);
    t->SetPositionAndRotation(*position, *rotation);
  } else if (parent) {
    t->SetParent(parent, false);
  } else {
    // A copy of an object in the world starts where the original is.
    t->SetPositionAndRotation(original->transform()->position(), original->transform()->rotation());
  }
  // Under a dormant parent, or in the template scene, the copy stays asleep, so that a template
  // nested in another does not start running while it is only a pattern.
  if (scene && scene->kind() != SceneKind::Templates && !(parent && parent->gameObject()->IsDormant()))
    Engine::Get().Wake(copy);
  return copy;
}
}  // namespace

GameObject* Instantiate(GameObject* original, Transform* parent) { return InstantiateAt(original, parent, nullptr, nullptr); }

GameObject* Instantiate(GameObject* original, const Vector3& position, const Quaternion& rotation, Transform* parent) {
  return InstantiateAt(original, parent, &position, &rotation);
}

GameObject* InstantiateTemplate(const std::string& name, Transform* parent) {
  try {
    // The template is fetched before any copying starts, so one that cannot be loaded leaves
    // nothing under the parent.
    return Instantiate(Templates::Get(name), parent);
  } catch (const LoadError& e) {
    Log::Error(e.what());
    return nullptr;
  }
}

}  // namespace furrow
