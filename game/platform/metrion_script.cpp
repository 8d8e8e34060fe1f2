#include "game/platform/metrion_script.h"

#include "engine/core/log.h"
#include "game/platform/analytics.h"

namespace furrow {

void MetrionScript::Start() {
  Analytics::CheckAndFixDependencies([](bool available, const std::string& status) {
    if (!available) Log::Error("Could not resolve all analytics dependencies: " + status);
  });
}

}  // namespace furrow
