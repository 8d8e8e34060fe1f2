// A loaded scene: the objects it owns and its root order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace furrow {

enum class SceneKind {
  Normal,      // a scene loaded by name; dies on the next scene change
  Persistent,  // objects that survive scene changes
  Templates,   // dormant copies of templates; never runs
};

class Scene {
 public:
  Scene(std::string name, SceneKind kind = SceneKind::Normal) : m_name(std::move(name)), m_kind(kind) {}
  ~Scene();
  const std::string& name() const { return m_name; }
  SceneKind kind() const { return m_kind; }
  int buildIndex = -1;
  const std::vector<GameObject*>& Roots() const { return m_roots; }
  size_t ObjectCount() const { return m_objects.size(); }
  // Every object of the scene, depth first in root and child order.
  std::vector<GameObject*> AllObjects(bool includeInactive = true) const;

 private:
  friend class GameObject;
  friend class Transform;
  friend class Engine;
  void Adopt(GameObject* go);           // takes ownership
  std::unique_ptr<GameObject> Release(GameObject* go);
  void AddRoot(GameObject* go);
  void RemoveRoot(GameObject* go);

  std::string m_name;
  SceneKind m_kind;
  std::vector<std::unique_ptr<GameObject>> m_objects;
  std::vector<GameObject*> m_roots;
  bool m_unloading = false;
};

}  // namespace furrow
