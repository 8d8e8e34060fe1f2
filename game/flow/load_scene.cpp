/*
 * Drives a loading screen through one coroutine: it begins an asynchronous scene load, then once a
 * frame copies the progress to the fill bar until the load is done or has failed. The screen's
 * start and its click handler both launch that coroutine. The derived screen runs the base start
 * first, so its ad requests on a phone go out with the load already begun.
 */
#include "game/flow/load_scene.h"

#include "engine/reflect/registry.h"
#include "engine/reflect/scene_loader.h"
#include "engine/render/render_codecs.h"
#include "engine/render/renderer.h"
#include "engine/ui/image.h"
#include "game/platform/ad_service.h"
#include "game/platform/analytics.h"
#include "game/platform/promova_controller.h"

namespace furrow {

void Loading::Start() { StartCoroutine(LoadSceneASync()); }

void Loading::LoadSceneOnClick() { StartCoroutine(LoadSceneASync()); }

Routine Loading::LoadSceneASync() {
  async = SceneManager::LoadSceneAsync(LoadSceneName);
  // The local copy ties this loop to its own load, even if another call replaces `async`
  // meanwhile.
  std::shared_ptr<AsyncOperation> op = async;
  while (op && !op->isDone() && !op->failed()) {
    if (Image* bar = loadingBar.Get()) bar->fillAmount = op->progress();
    // The scene shaders compile now, a few a frame, not in the first frame of play.
    if (Renderer* r = Renderer::Current()) r->PrepareShaders(2);
    co_await NextFrame();
  }
  // The loop can end before a full value was written, so the bar is filled here; after a failure
  // it stays where it stopped.
  if (op && !op->failed())
    if (Image* bar = loadingBar.Get()) bar->fillAmount = 1.0f;
}

void Loading::OnEnable() { Analytics::LogEvent("LOADING_SCENE_SCREEN", "LOADING_SCENE_SCREEN_ENTER", 1); }
void Loading::OnDisable() { Analytics::LogEvent("LOADING_SCENE_SCREEN", "LOADING_SCENE_SCREEN_EXIT", 1); }
void Loading::OnApplicationQuit() {
  Analytics::LogEvent("LOADING_SCENE_SCREEN", "LOADING_SCENE_SCREEN_APPLICATION_QUIT", 1);
}

void LoadScene::Start() {
  Loading::Start();
  if (Ads::IsPhone())
    if (PromovaController* ads = PromovaController::Instance.Get()) {
      ads->RequestAndLoadInterstitialAd();
      ads->RequestAndLoadRewardedAd();
    }
}

void RegisterLoadSceneTypes() {
  Reflect::Component<Loading>("Loading", [](auto& f) {
    f.Field("LoadSceneName", &Loading::LoadSceneName);
    f.Field("loadingBar", &Loading::loadingBar);
    f.Method("LoadSceneOnClick", &Loading::LoadSceneOnClick);
  });
  // Inherited members are listed again for this type's own registration.
  Reflect::Component<LoadScene>("LoadScene", [](auto& f) {
    f.Field("LoadSceneName", &LoadScene::LoadSceneName);
    f.Field("loadingBar", &LoadScene::loadingBar);
    f.Method("LoadSceneOnClick", &LoadScene::LoadSceneOnClick);
  });
}

}  // namespace furrow
