/*
 * Brings scenes in by name and hands the finished ones to the engine, which switches at the end of
 * a frame. LoadScene gets a built scene from one call, while LoadSceneAsync registers a frame task
 * that parses and checks the file, builds it in slices and then waits for permission to activate.
 * A LoadError on either path goes to the log, and no scene is handed over. The build order is one
 * process-wide list, so it has to be set before a load for the new scene to get its index.
 */
#include "engine/reflect/scene_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/reflect/content_files.h"
#include "engine/reflect/scene_builder.h"

namespace furrow {

namespace {
std::vector<std::string>& BuildOrder() {
  static std::vector<std::string> v;
  return v;
}
}  // namespace

void SceneManager::SetBuildOrder(std::vector<std::string> names) { BuildOrder() = std::move(names); }

int SceneManager::BuildIndexOf(const std::string& name) {
  auto& v = BuildOrder();
  // With a duplicate name the first position wins; an unlisted name gives -1.
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i] == name) return static_cast<int>(i);
  return -1;
}

std::string SceneManager::NameOfBuildIndex(int index) {
  auto& v = BuildOrder();
  if (index < 0 || index >= static_cast<int>(v.size())) return "";
  return v[static_cast<size_t>(index)];
}

bool SceneManager::LoadScene(const std::string& name) {
  try {
    Engine::Get().ActivateSceneAtFrameEnd(BuildSceneFromFile(name));
    return true;
  } catch (const LoadError& e) {
    Log::Error(e.what());
    return false;
  }
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  auto op = std::make_shared<AsyncOperation>();
  struct State {
    std::string name;
    Json doc;
    std::unique_ptr<Scene> scene;
    // Declared after scene, so it is destroyed first, while a scene still held here is there for
    // it to point at.
    std::unique_ptr<SceneBuilder> builder;
    size_t next = 0;
    int step = 0;
  };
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
        st->builder->CheckObjects(st->doc["objects"]);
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
        // With 150 roots the first slice gives 0.1 + 0.8 * 64 / 150, about 0.44. An empty list
        // counts as complete, which avoids dividing by zero.
        op->m_progress = 0.1f + 0.8f * (objs.empty() ? 1.0f : static_cast<float>(st->next) / objs.size());
        if (st->next >= objs.size()) {
          // Waits for the last root, because a reference may name an object that appears later in
          // the file.
          st->builder->Finish();
          st->builder->CheckScene();
          st->step = 2;
        }
        return false;
      }
      // Progress rests at 0.9 here, and the test is repeated each frame until the caller sets the
      // flag.
      if (!op->allowSceneActivation) return false;
      op->m_progress = 1.0f;
      op->m_done = true;
      Engine::Get().ActivateSceneAtFrameEnd(std::move(st->scene));
      return true;
    } catch (const LoadError& e) {
      Log::Error(e.what());
      op->m_error = e.what();
      op->m_done = true;
      return true;
    }
  });
  return op;
}

}  // namespace furrow
