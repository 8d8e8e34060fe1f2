#include "game/flow/scene_link.h"

#include "engine/reflect/scene_loader.h"
#include "game/platform/audio_controller.h"

namespace furrow {

void SceneLink::Load(std::string scene) {
  AudioController::instance()->PlayOnButtonClick();
  Time::set_timeScale(1);
  SceneManager::LoadSceneAsync(scene);
}

}  // namespace furrow
