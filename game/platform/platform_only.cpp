/*
 * Switches its object off in Awake when the phone check equals the desktop flag, since equal
 * values mean the wrong platform.
 */
#include "game/platform/platform_only.h"

#include "engine/reflect/registry.h"
#include "game/platform/ad_service.h"

namespace furrow {

void PlatformOnly::Awake() {
  if (Ads::IsPhone() == desktop) gameObject()->SetActive(false);
}

void RegisterPlatformOnlyTypes() {
  Reflect::Component<PlatformOnly>("PlatformOnly", [](auto& f) { f.Field("desktop", &PlatformOnly::desktop); });
}

}  // namespace furrow
