// Template members of GameObject that walk the hierarchy.
#pragma once

#include "engine/core/transform.h"

namespace furrow {

namespace detail {
// Visits everything below t, each object before its children, but not t itself. With
// includeInactive false, an inactive object is skipped together with its whole subtree, since the
// recursion comes after the check.
template <class T, class F>
void WalkChildren(const Transform* t, bool includeInactive, F&& f) {
  for (Transform* c : t->Children()) {
    GameObject* go = c->gameObject();
    if (!includeInactive && !go->activeInHierarchy()) continue;
    f(go);
    WalkChildren<T>(c, includeInactive, f);
  }
}
std::vector<GameObject*> AllLoadedObjects(bool includeInactive);
}  // namespace detail

// Tries this object first, then the objects below it, and stops at the first match.
template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (includeInactive || m_activeInHierarchy)
    if (T* t = GetComponent<T>()) return t;
  T* found = nullptr;
  std::vector<const Transform*> stack;
  // Depth-first in authored child order.
  std::function<bool(const Transform*)> visit = [&](const Transform* tr) {
    for (Transform* c : tr->Children()) {
      GameObject* go = c->gameObject();
      if (!includeInactive && !go->activeInHierarchy()) continue;
      // Each miss stores null here, so a walk that ends without a match leaves found null for the
      // return.
      if ((found = go->GetComponent<T>())) return true;
      if (visit(c)) return true;
    }
    return false;
  };
  visit(m_transform);
  return found;
}

template <class T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  // Without this check an inactive object's own components would still be collected below.
  if (!includeInactive && !m_activeInHierarchy) return out;
  for (T* t : this->template GetComponents<T>()) out.push_back(t);
  detail::WalkChildren<T>(m_transform, includeInactive, [&](GameObject* go) {
    for (T* t : go->template GetComponents<T>()) out.push_back(t);
  });
  return out;
}

// The search starts at this object itself and makes no activity check, so inactive ancestors are
// searched too.
template <class T> T* GameObject::GetComponentInParent() const {
  for (const Transform* t = m_transform; t; t = t->parent())
    if (T* c = t->gameObject()->template GetComponent<T>()) return c;
  return nullptr;
}

// The whole object list is built before the first lookup, so even an early match pays for the full
// walk.
template <class T> T* FindObjectOfType(bool includeInactive) {
  for (GameObject* go : detail::AllLoadedObjects(includeInactive))
    if (T* t = go->GetComponent<T>()) return t;
  return nullptr;
}

template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive) {
  std::vector<T*> out;
  for (GameObject* go : detail::AllLoadedObjects(includeInactive))
    for (T* t : go->template GetComponents<T>()) out.push_back(t);
  return out;
}

}  // namespace furrow
