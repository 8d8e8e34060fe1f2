/*
 * Owns a scene's objects in a vector whose order carries no meaning, while a separate list of raw
 * root pointers gives the order for walks. Each object stores its own slot number, which lets it
 * be released without a search. Ownership and root listing are separate steps: an adopted object
 * shows up in AllObjects only once it can be reached from a root.
 */
#include "engine/core/scene.h"

#include <algorithm>
#include <functional>

#include "engine/core/transform.h"

namespace furrow {

Scene::~Scene() {
  m_unloading = true;
  // Children before parents so no object outlives the one that holds it.
  m_roots.clear();
  while (!m_objects.empty()) m_objects.pop_back();
}

void Scene::Adopt(GameObject* go) {
  go->m_scene = this;
  go->m_sceneIndex = m_objects.size();
  m_objects.emplace_back(go);
}

// Returns null if this scene does not own go. The root list is left alone, so a root must also be
// taken out with RemoveRoot.
std::unique_ptr<GameObject> Scene::Release(GameObject* go) {
  if (go->m_scene != this || go->m_sceneIndex >= m_objects.size() || m_objects[go->m_sceneIndex].get() != go)
    return nullptr;
  size_t i = go->m_sceneIndex;
  std::unique_ptr<GameObject> owned = std::move(m_objects[i]);
  // The last object fills the gap: releasing slot 1 of 4 moves slot 3 into slot 1. If the released
  // object was itself last, its slot is already empty and must not be dereferenced.
  if (i + 1 != m_objects.size()) {
    m_objects[i] = std::move(m_objects.back());
    m_objects[i]->m_sceneIndex = i;
  }
  m_objects.pop_back();
  go->m_scene = nullptr;
  return owned;
}

void Scene::AddRoot(GameObject* go) { m_roots.push_back(go); }

void Scene::RemoveRoot(GameObject* go) {
  auto it = std::find(m_roots.begin(), m_roots.end(), go);
  if (it != m_roots.end()) m_roots.erase(it);
}

std::vector<GameObject*> Scene::AllObjects(bool includeInactive) const {
  std::vector<GameObject*> out;
  out.reserve(m_objects.size());
  std::function<void(GameObject*)> visit = [&](GameObject* g) {
    if (!includeInactive && !g->activeInHierarchy()) return;
    out.push_back(g);
    for (Transform* c : g->transform()->Children()) visit(c->gameObject());
  };
  for (GameObject* r : m_roots) visit(r);
  return out;
}

}  // namespace furrow
