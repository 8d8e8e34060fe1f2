// Loading screens: load a named scene asynchronously as soon as they start and show the
// progress on a fill bar. `LoadScene` also has the ads prepared while the load runs.
#pragma once

#include <memory>
#include <string>

#include "engine/core/engine.h"

namespace furrow {

class Image;
class AsyncOperation;

class Loading : public Behaviour {
 public:
  std::shared_ptr<AsyncOperation> async;
  std::string LoadSceneName;
  Ref<Image> loadingBar;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnApplicationQuit() override;
  void LoadSceneOnClick();

 protected:
  Routine LoadSceneASync();
};

class LoadScene : public Loading {
 public:
  void Start() override;
};

// Registers Loading and LoadScene with reflection.
void RegisterLoadSceneTypes();

}  // namespace furrow
