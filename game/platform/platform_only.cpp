#include "game/platform/platform_only.h"

#include "game/platform/ad_service.h"

namespace furrow {

void PlatformOnly::Awake() {
  if (Ads::IsPhone() == desktop) gameObject()->SetActive(false);
}

}  // namespace furrow
