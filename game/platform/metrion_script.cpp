/*
 * Runs the analytics dependency check when its scene starts and logs an error if no event log is
 * open, so Analytics::Open has to come first.
 */
#include "game/platform/metrion_script.h"

#include "engine/core/log.h"
#include "engine/reflect/registry.h"
#include "game/platform/analytics.h"

namespace furrow {

void MetrionScript::Start() {
  Analytics::CheckAndFixDependencies([](bool available, const std::string& status) {
    if (!available) Log::Error("Could not resolve all analytics dependencies: " + status);
  });
}

void RegisterMetrionScriptTypes() {
  Reflect::Component<MetrionScript>("MetrionScript", [](auto&) {});
}

}  // namespace furrow
