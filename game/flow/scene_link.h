// A button's way to another scene, or out of the game: what the "Home" and "Play" buttons
// of the simple menu use until the full menu arrives.
#pragma once

#include <string>

#include "engine/core/engine.h"

namespace furrow {

class SceneLink : public Behaviour {
 public:
  void Load(std::string scene);
  void Quit() { Application::Quit(); }
};

// Registers SceneLink with reflection.
void RegisterSceneLinkTypes();

}  // namespace furrow
