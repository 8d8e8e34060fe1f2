// Scenes and templates from JSON under content/, copies of templates, and scene loading by name.
//
// A file holds {"objects": [object...]} (a scene) or {"object": object} (a template), where
//   object = {"id", "name", "tag", "layer" (number or name), "active", "position",
//             "rotation" (Euler degrees), "scale" (number or [x, y, z]),
//             "components": [{"type": "Name", "enabled": bool, field: value...}],
//             "children": [object...]}
// or an instance of a template: {"template": "Name", "id", "name", "active", "position",
//   "rotation", "scale", "set": {"childId.Component.field": value}}.
// References are the "id" strings of objects in the same file (ids inside an instance are
// reached as "instanceId/innerId").
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/reflect/registry.h"

namespace furrow {

namespace Content {
// The folder that holds scenes/ and templates/ (set once by the app).
void SetRoot(const std::string& dir);
const std::string& Root();
std::string ScenePath(const std::string& name);
std::string TemplatePath(const std::string& name);
// Reads and parses a JSON file; LoadError on a missing file or a syntax error (with line).
Json ReadJsonFile(const std::string& path, const std::string& displayName);
// Applies content/project.json (layer names, tags) when it exists.
void LoadProjectSettings();
}  // namespace Content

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

 private:
  GameObject* BuildObject(const Json& j, Transform* parent, const std::string& idPrefix);
  GameObject* BuildInstance(const Json& j, Transform* parent, const std::string& idPrefix);
  void ApplyPlacement(GameObject* go, const Json& j);
  void ApplyCommon(GameObject* go, const Json& j);
  void BuildComponent(GameObject* go, const Json& j);

  Scene* m_scene;
  LoadContext m_ctx;
  std::vector<GameObject*> m_roots;
};

// Templates: parsed once, kept as dormant objects in the engine's template scene.
namespace Templates {
// The dormant root of the named template; LoadError when it cannot be loaded.
GameObject* Get(const std::string& name);
void Clear();
}  // namespace Templates

// Copies an object and its subtree; references into the subtree point at the copies.
// The copy is placed under `parent` (null: a root of the active scene) and woken when active.
GameObject* Instantiate(GameObject* original, Transform* parent = nullptr);
GameObject* Instantiate(GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
// Instantiates a template by name; null (and an error in the log) when it cannot be loaded.
GameObject* InstantiateTemplate(const std::string& name, Transform* parent = nullptr);

// Builds a whole scene file into a new dormant scene; LoadError on any fault.
std::unique_ptr<Scene> BuildSceneFromFile(const std::string& name);

class AsyncOperation {
 public:
  float progress() const { return m_progress; }
  bool isDone() const { return m_done; }
  bool failed() const { return !m_error.empty(); }
  const std::string& error() const { return m_error; }
  bool allowSceneActivation = true;

 private:
  friend class SceneManager;
  float m_progress = 0;
  bool m_done = false;
  std::string m_error;
};

class SceneManager {
 public:
  // Loads at the end of this frame. False (with a logged error) when the scene is faulty;
  // the current scene then stays.
  static bool LoadScene(const std::string& name);
  // Loads across frames; progress rises to 0.9 while building, then 1 when the scene is active.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  static Scene* GetActiveScene() { return Engine::Get().activeScene(); }
  // Scene names in build order ("Menu" is 1, "GamePlay" is 2), from content/project.json.
  static void SetBuildOrder(std::vector<std::string> names);
  static int BuildIndexOf(const std::string& name);
  static std::string NameOfBuildIndex(int index);
};

}  // namespace furrow
