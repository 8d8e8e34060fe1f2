// The real gameplay scene of content/ for a test, with what the app wires round it: a
// settings store of its own set to one level, physics and interface events. It draws only
// where the test has attached a renderer first.
#pragma once

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/settings_store.h"
#include "engine/reflect/scene_loader.h"
#include "engine/ui/event_system.h"
#include "game/flow/game_manager.h"
#include "game/register.h"

namespace furrow::test {

class GameplayScene {
 public:
  // Loads the scene at `level` and runs its first frame (the briefing is up).
  // A returning player has the tutorial behind them.
  explicit GameplayScene(int level, bool returningPlayer = false) {
    m_previous = InstallSettings(&settings);
    settings.SetInt("CurrentLevel", level);
    settings.SetInt("UnlockLevel", level);
    if (returningPlayer) settings.SetString("TutorialSystem", "1");
    RegisterAll();
    Input::Reset();  // no key or finger left down by an earlier test
    Physics::queriesHitTriggers = false;
    m_world = std::make_unique<PhysicsWorld>();
    Content::SetRoot(std::string(FURROW_SOURCE_DIR) + "/content");
    Content::LoadProjectSettings();
    Templates::Clear();
    Engine::Get().ActivateSceneNow(BuildSceneFromFile("GamePlay"));
    Engine::Get().Frame(1.0f / 60);
  }
  ~GameplayScene() {
    Engine::Get().ActivateSceneNow(std::make_unique<Scene>("Empty"));
    InstallSettings(m_previous);
  }
  GameplayScene(const GameplayScene&) = delete;
  GameplayScene& operator=(const GameplayScene&) = delete;

  GameManager* gm() const { return GameManager::instance.Get(); }

  SettingsStore settings;
  EventSystem events;

 private:
  SettingsStore* m_previous = nullptr;
  std::unique_ptr<PhysicsWorld> m_world;
};

}  // namespace furrow::test
