#include "game/platform/privacy_policy.h"

#include "engine/platform/settings_store.h"
#include "engine/reflect/registry.h"
#include "game/platform/audio_controller.h"

namespace furrow {

void PrivacyPolicy::Awake() { gameObject()->SetActive(!Settings().HasKey("Privacy")); }

void PrivacyPolicy::OnClickAccept() {
  AudioController::instance()->PlayOnButtonClick();
  gameObject()->SetActive(false);
  Settings().SetInt("Privacy", 1);
  // Kept at once: an accepted notice is not shown again even after a crash.
  Settings().Flush();
}

void RegisterPrivacyPolicyTypes() {
  Reflect::Component<PrivacyPolicy>("PrivacyPolicy", [](auto& f) { f.Method("OnClickAccept", &PrivacyPolicy::OnClickAccept); });
}

}  // namespace furrow
