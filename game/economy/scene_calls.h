// Calls a registered method of a component found by its registered type name, so the
// economy can reach the menu and the level controller without knowing their classes.
#pragma once

#include <string>

#include "engine/core/engine.h"

namespace furrow {

// The first component of `go` registered as `type`, or null.
Component* FindComponentByType(GameObject* go, const std::string& type);
// Calls `method` on that component; false when there is none.
bool CallByName(GameObject* go, const std::string& type, const std::string& method);
// The same on the scene's object tagged "GameController" (the level controller).
bool CallLevelController(const std::string& method);

}  // namespace furrow
