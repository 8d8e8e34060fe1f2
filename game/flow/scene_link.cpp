/*
 * Loads another scene on a button press, after the click sound.
 */
#include "game/flow/scene_link.h"

#include "engine/reflect/registry.h"
#include "engine/reflect/scene_loader.h"
#include "engine/render/render_codecs.h"
#include "game/platform/audio_controller.h"

namespace furrow {

void SceneLink::Load(std::string scene) {
  AudioController::instance()->PlayOnButtonClick();
  // Time scale is global, so it is set back to 1 before the load and a paused scene does not pass
  // its stopped time on.
  Time::set_timeScale(1);
  SceneManager::LoadSceneAsync(scene);
}

void RegisterSceneLinkTypes() {
  Reflect::Component<SceneLink>("SceneLink", [](auto& f) {
    f.Method("Load", &SceneLink::Load);
    f.Method("Quit", &SceneLink::Quit);
  });
}

}  // namespace furrow
