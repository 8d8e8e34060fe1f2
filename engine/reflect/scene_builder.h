// Builds objects from the JSON of scenes and templates.
//
// A file holds {"objects": [object...]} (a scene) or {"object": object} (a template), where
//   object = {"id", "name", "tag", "layer" (number or name), "active", "position",
//             "rotation" (Euler degrees), "scale" (number or [x, y, z]),
//             "components": [{"type": "Name", "enabled": bool, field: value...}],
//             "children": [object...]}
// or an instance of a template: {"template": "Name", "id", "name", "tag", "layer", "active",
//   "position", "rotation", "scale", "overrides": [{"object": an id inside the template or a
//   "child/path" of names (omitted or "": the instance's root), "component": "Type",
//   "fields": {field: value...}}...]}.
// References are the "id" strings of objects in the same file (ids inside an instance are
// reached as "instanceId/innerId").
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/reflect/registry.h"

namespace furrow {

// Builds objects from parsed JSON. Objects stay dormant until Wake.
class SceneBuilder {
 public:
  SceneBuilder(Scene* scene, std::string file);
  // Builds one object (and its subtree) under `parent` (null: a root of the scene).
  GameObject* Build(const Json& object, Transform* parent);
  // Resolves references and events; throws LoadError.
  void Finish();
  LoadContext& Context() { return m_ctx; }
  const std::vector<GameObject*>& Roots() const { return m_roots; }
  // A scene's list of objects must not be empty; LoadError.
  void CheckObjects(const Json& objects);
  // The requirements registered for the scene being built; LoadError naming what is missing.
  void CheckScene();

  // A scene named `scene` must hold `what` (for instance "its level controller"); `holds`
  // looks at the built (dormant) scene. Registering the same pair again replaces it.
  static void Require(const std::string& scene, const std::string& what, std::function<bool(const Scene&)> holds);

 private:
  GameObject* BuildObject(const Json& j, Transform* parent, const std::string& idPrefix);
  GameObject* BuildInstance(const Json& j, Transform* parent, const std::string& idPrefix);
  void ApplyPlacement(GameObject* go, const Json& j);
  // Reads the object's "id" (if any), refuses one used twice, and files `go` under it;
  // gives the id, or an empty string when there is none.
  std::string RegisterId(const Json& j, GameObject* go, const std::string& idPrefix);
  void ApplyCommon(GameObject* go, const Json& j);
  void BuildComponent(GameObject* go, const Json& j);

  Scene* m_scene;
  LoadContext m_ctx;
  std::vector<GameObject*> m_roots;
};

// Builds a whole scene file into a new dormant scene; LoadError on any fault.
std::unique_ptr<Scene> BuildSceneFromFile(const std::string& name);

}  // namespace furrow
