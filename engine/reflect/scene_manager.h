// Loading scenes by name: at the end of this frame, or across frames with progress; and the
// scenes' build order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace furrow {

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
