// Templates (prefabs): parsed once from content/templates/, kept as dormant objects in the
// engine's template scene, and copied into scenes. A copy's references into its own subtree
// point at the copies.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/reflect/registry.h"

namespace furrow {

namespace Templates {
// A loaded template: its dormant root and its objects by their id inside the file.
struct Entry {
  Ref<GameObject> root;
  std::unordered_map<std::string, Ref<GameObject>> ids;
};
// Loads the named template once (a template that contains itself is an error); LoadError
// when it cannot be loaded.
const Entry& GetEntry(const std::string& name);
// The dormant root of the named template; LoadError when it cannot be loaded.
GameObject* Get(const std::string& name);
void Clear();
}  // namespace Templates

// Copies a subtree into `scene` as dormant objects; `cc.map` then maps each original object
// and component to its copy.
GameObject* CopyDormant(GameObject* original, Scene* scene, CopyContext& cc);

// Copies an object and its subtree; references into the subtree point at the copies.
// The copy is placed under `parent` (null: a root of the active scene) and woken when active.
GameObject* Instantiate(GameObject* original, Transform* parent = nullptr);
GameObject* Instantiate(GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
// Instantiates a template by name; null (and an error in the log) when it cannot be loaded.
GameObject* InstantiateTemplate(const std::string& name, Transform* parent = nullptr);

}  // namespace furrow
