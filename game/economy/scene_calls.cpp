/*
 * Goes from a tag to an object, to a component by registered name, to a method call.
 */
#include "game/economy/scene_calls.h"

#include "engine/reflect/registry.h"

namespace furrow {

// Components unknown to the registry are skipped. A null object gives null, so the callers below
// pass on lookups unchecked.
Component* FindComponentByType(GameObject* go, const std::string& type) {
  if (!go) return nullptr;
  Registry& r = Registry::Get();
  for (auto& c : go->Components())
    if (const TypeInfo* info = r.TypeOf(c.get()); info && info->name == type) return c.get();
  return nullptr;
}

bool CallByName(GameObject* go, const std::string& type, const std::string& method) {
  Component* c = FindComponentByType(go, type);
  return c && Reflect::CallMethod(c, method);
}

bool CallLevelController(const std::string& method) {
  GameObject* gm = GameObject::FindWithTag("GameController");
  return CallByName(gm, "GameManager", method);
}

}  // namespace furrow
