/*
 * Registers the marker without scene fields, as code sets its callbacks.
 */
#include "game/flow/finish_point.h"

#include "engine/reflect/registry.h"

namespace furrow {

void RegisterFinishPointTypes() {
  Reflect::Component<FinishPoint>("FinishPoint", [](auto&) {});
}

}  // namespace furrow
